/*
 * Times PauseMs for 1 and 5 ms under the fine timer and summarises the overshoot.
 */
#include "pause_check.h"

#include "serial/pause.h"
#include "stamped_view.h"

namespace velmora::bench {

std::vector<PauseOvershoot> MeasurePauses(std::uint32_t repetitions) {
  const FineTimerScope fine_timer;
  std::vector<PauseOvershoot> results;
  for (const std::uint32_t ms : {1U, 5U}) {
    std::vector<Nanos> over;
    over.reserve(repetitions);
    for (std::uint32_t i = 0; i < repetitions; ++i) {
      const BenchClock::time_point start = BenchClock::now();
      PauseMs(ms);
      // The asked time is subtracted, so a 5 ms pause that took 5.08 ms adds 0.08 ms.
      over.push_back(BenchClock::now() - start - std::chrono::milliseconds(ms));
    }
    results.push_back({ms, SpreadOf(over)});
  }
  return results;
}

}  // namespace velmora::bench
