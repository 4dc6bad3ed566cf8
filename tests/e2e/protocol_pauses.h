#pragma once

// The pauses that the boot loader's protocol asks of the host, checked against the chip's clock.
//
// The pseudo-terminal has no wire: the simulator stamps a byte of the host's when it reads it,
// which is when the host handed it over plus the simulator's own wake-up. So the gap between
// two stamps is the host's pause between its two writes, give or take two wake-ups. A wake-up
// that comes late shortens the gap after the byte and lengthens the gap before it by as much;
// a gap that falls short is therefore excused by what the gap before it ran over its own pause,
// and beyond that only by the wake-up jitter of a simulator that woke on time.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/run_report.h"

namespace velmora::testing {

struct PauseGap {
  std::int64_t measured_us = 0;
  std::int64_t excused_us = 0;  // by a late stamp of the gap's first byte, as the gap before shows
};

// One mandated pause and every gap of a run that must keep it.
struct PauseGaps {
  std::string where;
  std::int64_t least_us = 0;
  // How far the median of the gaps, each with its excuse, may fall short of least_us.
  std::int64_t median_slack_us = 0;
  std::vector<PauseGap> gaps;
};

// The gaps of a clean run, by pause: the open to the first probe, the baud code to the erase,
// and for every block the gaps after the command, the length, the data and each sum byte. A
// run whose transcript is not a clean run's gives no block gaps.
[[nodiscard]] std::vector<PauseGaps> MeasurePauseGaps(const sim::RunReport& run);

// How far a single gap may fall short of its pause beyond what is excused: the simulator's
// wake-up jitter, as the run measured it on the chip's own bytes, and never less than this.
inline constexpr std::int64_t kWakeUpJitterFloorUs = 300;

// One line for each pause that a run did not keep; empty when it kept them all. A pause is not
// kept when the median of its gaps falls short, or when more than one gap in a hundred (and
// more than one in all) falls short beyond its allowance.
[[nodiscard]] std::string PauseBreaches(const sim::RunReport& run);

// The gaps' spread by pause, one line each, for a message.
[[nodiscard]] std::string DescribePauseGaps(const std::vector<PauseGaps>& gaps);

}  // namespace velmora::testing
