/*
 * Appends one JSON line per chip under a mutex; BeginJob comes first, since it opens the file and
 * keeps the job whose fields each line repeats.
 */
#include "production/store/json_lines_store.h"

#include "production/store/chip_json.h"

namespace velmora {

bool JsonLinesStore::BeginJob(const JobIdentity& job, std::string& error) {
  const std::lock_guard lock(mutex_);
  job_ = job;
  return file_.Open(path_, error);
}

bool JsonLinesStore::RecordChip(const ChipRecord& chip, std::string& error) {
  const std::lock_guard lock(mutex_);
  // The line break goes in the same append, so both are kept or cut back together.
  if (!file_.Append(ChipJsonLine(job_, chip) + "\n", error)) {
    error = path_ + ": " + error;
    return false;
  }
  return true;
}

}  // namespace velmora
