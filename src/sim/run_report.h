#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/trace_entry.h"

namespace velmora::sim {

// Why a run ended. A run is one programming attempt as the chip sees it, from the first byte
// the host sends until one of these.
enum class RunEnd {
  kFinished,   // the answer to finish is out
  kHostLeft,   // the host closed the port and did not open it again in time
  kHungUp,     // the chip closed the line (the hang-up fault)
  kRestarted,  // a probe long after detection: the host started over with a reset chip
  kStopped,    // the simulator was stopped during the run
  kPortError,  // the pseudo-terminal failed
};

[[nodiscard]] std::string_view RunEndName(RunEnd end);

struct RunReport {
  std::uint32_t number = 0;  // 1 for the simulator's first run
  RunEnd end = RunEnd::kStopped;
  std::string slave_path;            // the device the run was served on
  std::uint32_t baud = 0;            // the rate after detection; 0 when no probe was answered
  std::uint32_t blocks_written = 0;  // blocks accepted since the last erase
  std::vector<std::uint8_t> image;   // those blocks, one after another from address 0
  Transcript transcript;
  std::int64_t duration_us = 0;  // from the run's first byte to its end

  // Sum of the image's bytes, modulo 2^32, as the tool computes it for a code file.
  [[nodiscard]] std::uint32_t ImageSum() const;
};

// "run 1 finished: 115200 baud, 3 blocks, 300 bytes, sum 0x6A2B, 1.523 s"
[[nodiscard]] std::string FormatRunSummary(const RunReport& report);

}  // namespace velmora::sim
