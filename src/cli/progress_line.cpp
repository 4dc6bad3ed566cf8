/*
 * Builds the bar's text from a ProgressState alone, so the same state gives the same line.
 * ProgressLine clamps the position, draws the bar and the count, then lets the unit choose the
 * figures that follow.
 */
#include "cli/progress_line.h"

#include <algorithm>
#include <cstdio>

namespace velmora::cli {
namespace {

constexpr int kBarWidth = 40;

std::string Bar(int shown, int upper) {
  // Needs 0 <= shown <= upper and upper > 0, which ProgressLine ensures. Rounding down keeps the
  // last cell open until the end: 256 of 1024 fills 10 of 40.
  const int filled = shown * kBarWidth / upper;
  return "[" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "]";
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// "0:08", "12:40": whole seconds, rounded up, so that "0:00 left" means done.
std::string MinutesAndSeconds(double seconds) {
  // 7.2 s becomes 8.199, cut to 8: "0:08".
  const long whole = static_cast<long>(seconds + 0.999);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

std::string BlockFigures(const ProgressState& s, int shown) {
  // The last block may be short: 8 blocks of 128 for 1000 bytes make 1024, capped at 1000, so that
  // total_bytes - done below cannot wrap around.
  const std::uint64_t done = std::min<std::uint64_t>(
      std::uint64_t{static_cast<std::uint32_t>(shown)} * s.block_bytes, s.total_bytes);
  std::string text = " blocks";
  const double seconds = Seconds(s.elapsed);
  if (done == 0 || seconds <= 0) return text;
  const double rate = static_cast<double>(done) / seconds;
  char figures[64];
  std::snprintf(figures, sizeof figures, ", %.0f B/s, %s left", rate,
                MinutesAndSeconds(static_cast<double>(s.total_bytes - done) / rate).c_str());
  return text + figures;
}

// The detection steps the bar as each attempt begins: `shown - 1` attempts are over, and the
// time they took says how long the rest will take.
std::string AttemptFigures(const ProgressState& s, int shown) {
  const int over = shown - 1;
  const double seconds = Seconds(s.elapsed);
  if (over <= 0 || seconds <= 0) return {};
  // At 60 of 600 with 0.177 s gone, 59 attempts took 3 ms each; the 541 not yet over need 1.6 s.
  const double left = seconds / over * (s.upper - over);
  char figures[64];
  std::snprintf(figures, sizeof figures, ", %.1f s left to reset the chip", left);
  return figures;
}

}  // namespace

std::string ProgressLine(const ProgressState& state) {
  if (state.upper <= 0) return {};
  const int shown = std::clamp(state.pos, 0, state.upper);
  std::string line =
      Bar(shown, state.upper) + " " + std::to_string(shown) + "/" + std::to_string(state.upper);
  switch (state.unit) {
    case ProgressUnit::kPlain:
      break;
    case ProgressUnit::kAttempts:
      line += AttemptFigures(state, shown);
      break;
    case ProgressUnit::kBlocks:
      line += BlockFigures(state, shown);
      break;
  }
  return line;
}

}  // namespace velmora::cli
