#pragma once

#include <cstdint>
#include <vector>

#include "spread.h"

namespace velmora::bench {

// How late PauseMs wakes under the fine timer that a run holds: the pauses of a block exchange
// count in full wherever no reply is awaited.
struct PauseOvershoot {
  std::uint32_t ms = 0;
  Spread over;  // measured minus asked
};

[[nodiscard]] std::vector<PauseOvershoot> MeasurePauses(std::uint32_t repetitions);

}  // namespace velmora::bench
