/*
 * Names the phases for the reports, sums their durations and converts nanoseconds to milliseconds.
 */
#include "phase_times.h"

namespace velmora::bench {

std::string_view PhaseName(Phase phase) {
  switch (phase) {
    case Phase::kPrepare:
      return "reload and checks";
    case Phase::kDetection:
      return "detection until the baud code";
    case Phase::kPause:
      return "1000 ms pause and re-open";
    case Phase::kErase:
      return "erase";
    case Phase::kBlocks:
      return "blocks";
    case Phase::kFinish:
      return "finish, close, settings";
  }
  return "?";
}

// Adds up whatever the array holds, so a phase left at its zero default adds nothing to the total.
Nanos PhaseTimes::Total() const {
  Nanos total{};
  for (const Nanos time : of)
    total += time;
  return total;
}

double Millis(Nanos time) {
  return static_cast<double>(time.count()) / 1e6;
}

}  // namespace velmora::bench
