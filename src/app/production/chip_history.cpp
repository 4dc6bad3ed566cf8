/*
 * Keeps finished chips newest first; the 201st pushes out the oldest.
 */
#include "app/production/chip_history.h"

namespace velmora {

void ChipHistory::Add(std::size_t socket, const ChipRecord& chip) {
  rows_.push_front({socket, chip});
  if (rows_.size() > kRows) rows_.pop_back();
}

}  // namespace velmora
