/*
 * Keeps chip records in a list under one lock and searches it by round and port.
 */
#include "memory_records.h"

#include <algorithm>

namespace velmora::bench {

bool MemoryRecords::RecordChip(const ChipRecord& chip, std::string& /*error*/) {
  const std::lock_guard lock(mutex_);
  chips_.push_back(chip);
  return true;
}

std::optional<ChipRecord> MemoryRecords::Find(std::uint32_t round, std::string_view port) const {
  const std::lock_guard lock(mutex_);
  const auto found = std::find_if(chips_.begin(), chips_.end(), [&](const ChipRecord& chip) {
    return chip.round == round && chip.port == port;
  });
  if (found == chips_.end()) return std::nullopt;
  // Returns a copy, made before the lock goes, so a later push_back cannot invalidate it.
  return *found;
}

}  // namespace velmora::bench
