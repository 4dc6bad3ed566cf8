/*
 * Puts the report of a run into the single line of text shown for it: why it ended in words, its
 * rate, block and byte counts, a checksum and its duration.
 */
#include "sim/run_report.h"

#include <cstdio>
#include <numeric>

namespace velmora::sim {

std::string_view RunEndName(RunEnd end) {
  switch (end) {
    case RunEnd::kFinished:
      return "finished";
    case RunEnd::kHostLeft:
      return "ended: the host closed the port";
    case RunEnd::kHungUp:
      return "ended: the chip hung up";
    case RunEnd::kRestarted:
      return "ended: the host started over";
    case RunEnd::kStopped:
      return "stopped";
    case RunEnd::kPortError:
      return "ended: the pseudo-terminal failed";
  }
  // Every case above returns, so only a value outside the enumerators gets here.
  return "ended";
}

std::uint32_t RunReport::ImageSum() const {
  return std::accumulate(image.begin(), image.end(), std::uint32_t{0});
}

std::string FormatRunSummary(const RunReport& report) {
  // The sum is shown as the window shows a code file's checksum, so the two can be compared.
  char line[256];
  // RunEndName's views point at string literals, so the pointer stays good, and %.*s reads just
  // the view's length. 300 bytes of 0xFF sum to 0x12AD4 and show as 0x2AD4.
  std::snprintf(
      line, sizeof line, "run %u %.*s: %u baud, %u block%s, %zu bytes, sum 0x%04X, %.3f s",
      static_cast<unsigned>(report.number), static_cast<int>(RunEndName(report.end).size()),
      RunEndName(report.end).data(), static_cast<unsigned>(report.baud),
      static_cast<unsigned>(report.blocks_written), report.blocks_written == 1 ? "" : "s",
      report.image.size(), static_cast<unsigned>(report.ImageSum() & 0xFFFFu),
      static_cast<double>(report.times.duration_us) / 1e6);
  return line;
}

}  // namespace velmora::sim
