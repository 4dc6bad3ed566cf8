#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "production/store/record_store.h"

namespace velmora::bench {

// Every chip's record, kept in memory: a benchmark of rounds times the engine and the line, not
// a disk's flush. The sockets' threads store at once, so one lock guards the list.
class MemoryRecords : public RecordStore {
 public:
  bool BeginJob(const JobIdentity& /*job*/, std::string& /*error*/) override { return true; }
  bool RecordChip(const ChipRecord& chip, std::string& error) override;

  // The record of the chip on `port` ("COM2") in `round`; none when it left none.
  [[nodiscard]] std::optional<ChipRecord> Find(std::uint32_t round, std::string_view port) const;

 private:
  mutable std::mutex mutex_;
  std::vector<ChipRecord> chips_;
};

}  // namespace velmora::bench
