/*
 * Starts a simulator's thread, holding the fine timer only until Start returns.
 */
#include "chip_start.h"

#include "serial/pause.h"

namespace velmora::bench {

bool StartChip(sim::Simulator& chip, bool fine_timer, std::string& error) {
  if (!fine_timer) return chip.Start(error);
  const FineTimerScope fine;
  return chip.Start(error);
}

}  // namespace velmora::bench
