#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "busy_load.h"

namespace velmora::bench {

// production_round_bench [--sockets 1,2,4,8] [--rounds N] [--busy] [--busy-loops N]
//                        [--busy-apart] [--image-kib K] [--chip-timer fine|default]
struct RoundBenchOptions {
  // Ascending, each once: the run alone comes first, so that the others can be set against it.
  std::vector<std::size_t> sockets = {1, 2, 4, 8};
  std::uint32_t rounds = 3;      // per socket count
  std::uint32_t busy_loops = 0;  // none: idle
  BusySession busy_session = BusySession::kShared;
  std::uint32_t image_kib = 128;
  bool fine_chip_timer = true;
};

// The most sockets a round is asked for: a port number each, and a simulator thread each.
inline constexpr std::size_t kMostSockets = 64;

// The largest image asked for, beyond any part's flash: the job itself refuses an image that its
// part cannot hold; this only keeps the byte count in range.
inline constexpr std::uint32_t kMostImageKib = 1024;

// None when the command line is not understood.
[[nodiscard]] std::optional<RoundBenchOptions> ParseRoundBenchOptions(int argc, char** argv);

}  // namespace velmora::bench
