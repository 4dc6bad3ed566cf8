#pragma once

#include <mutex>
#include <string>

#include "production/store/append_file.h"
#include "production/store/record_store.h"

namespace velmora {

// Records as JSON Lines: one object per chip and line, appended to one file and flushed to the
// disk when the chip ends. The file may hold earlier jobs' lines; they stay.
class JsonLinesStore : public RecordStore {
 public:
  explicit JsonLinesStore(std::string utf8_path) : path_(std::move(utf8_path)) {}

  [[nodiscard]] bool BeginJob(const JobIdentity& job, std::string& error) override;
  [[nodiscard]] bool RecordChip(const ChipRecord& chip, std::string& error) override;

  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::mutex mutex_;
  JobIdentity job_;
  AppendFile file_;
};

}  // namespace velmora
