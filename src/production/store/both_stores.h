#pragma once

#include "production/store/record_store.h"

namespace velmora {

// Every record in two stores: the database and, when asked for, a JSON Lines file beside it.
// A record is stored only when both took it; the first store is written first (it settles
// the chip's number).
class BothStores : public RecordStore {
 public:
  BothStores(RecordStore& first, RecordStore& second) : first_(first), second_(second) {}

  [[nodiscard]] bool BeginJob(const JobIdentity& job, std::string& error) override {
    return first_.BeginJob(job, error) && second_.BeginJob(job, error);
  }
  [[nodiscard]] bool RecordChip(const ChipRecord& chip, std::string& error) override {
    const bool first = first_.RecordChip(chip, error);
    std::string second_error;
    const bool second = second_.RecordChip(chip, second_error);
    if (first && !second) error = second_error;
    return first && second;
  }
  void EndJob() override {
    first_.EndJob();
    second_.EndJob();
  }
  void CancelWaits() noexcept override {
    first_.CancelWaits();
    second_.CancelWaits();
  }

 private:
  RecordStore& first_;
  RecordStore& second_;
};

}  // namespace velmora
