#pragma once

#include <cstdint>
#include <string>

#include "spread.h"

namespace velmora::bench {

// How late a waiting reader wakes after the byte it waits for was written at the other end,
// under the fine timer that a run holds. Measured twice: through a port of this system's
// serial back end on a pseudo-terminal, as a run reads the chip's replies (the scheduler's
// wake-up and the terminal's passing-on of the byte), and through a pipe (the scheduler's
// wake-up alone).
struct ReadWakes {
  std::string error;  // not empty: the measure could not be made
  Spread port;
  Spread pipe;
};

[[nodiscard]] ReadWakes MeasureReadWakes(std::uint32_t repetitions);

}  // namespace velmora::bench
