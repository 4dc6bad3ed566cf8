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

// What the chip's clock measured of a run besides its bytes.
struct RunTimes {
  std::int64_t duration_us = 0;  // from the run's first byte to its end
  // From the host's open of the port to its first byte, as the chip's end noticed the open: up
  // to kHostAwayPollInterval late. -1 when the host already held the port.
  std::int64_t open_to_first_byte_us = -1;
  // The simulator's own wake-up jitter: the most that any of the chip's bytes went out later
  // than the moment the wire model gave it. The run's stamps are no closer than this.
  std::int64_t worst_send_lateness_us = 0;
};

struct RunReport {
  std::uint32_t number = 0;  // 1 for the simulator's first run
  RunEnd end = RunEnd::kStopped;
  std::string slave_path;            // the device the run was served on
  std::uint32_t baud = 0;            // the rate after detection; 0 when no probe was answered
  std::uint32_t blocks_written = 0;  // blocks accepted since the last erase
  std::vector<std::uint8_t> image;   // those blocks, one after another from address 0
  Transcript transcript;
  RunTimes times;

  // Sum of the image's bytes, modulo 2^32, as the tool computes it for a code file.
  [[nodiscard]] std::uint32_t ImageSum() const;
};

// "run 1 finished: 115200 baud, 3 blocks, 300 bytes, sum 0x6A2B, 1.523 s"
[[nodiscard]] std::string FormatRunSummary(const RunReport& report);

}  // namespace velmora::sim
