#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace velmora::cli {

// What the progress bar counts, for the figures after it.
enum class ProgressUnit {
  kPlain,     // steps, nothing more
  kAttempts,  // the detection's probes: the time left to reset the chip
  kBlocks,    // the image's blocks: the rate in bytes per second and the time left
};

struct ProgressState {
  ProgressUnit unit = ProgressUnit::kPlain;
  int pos = 0;
  int upper = 0;
  std::chrono::steady_clock::duration elapsed{};  // since the count began
  std::uint32_t total_bytes = 0;                  // kBlocks: the image's size
  std::uint32_t block_bytes = 0;                  // kBlocks: bytes of a full block
};

// One line of the progress bar, without the carriage return:
//   [##########..............................] 256/1024 blocks, 11234 B/s, 0:08 left
//   [####....................................] 60/600, 1.6 s left to reset the chip
// The figures appear once there is something to reckon them from.
[[nodiscard]] std::string ProgressLine(const ProgressState& state);

}  // namespace velmora::cli
