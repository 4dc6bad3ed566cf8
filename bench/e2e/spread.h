#pragma once

#include <vector>

#include "phase_times.h"

namespace velmora::bench {

// How a set of durations spreads.
struct Spread {
  std::size_t count = 0;
  Nanos median{};
  Nanos p90{};
  Nanos p99{};
  Nanos most{};
  Nanos mean{};
  Nanos total{};
};

// Sorts `samples` in place.
[[nodiscard]] Spread SpreadOf(std::vector<Nanos>& samples);

}  // namespace velmora::bench
