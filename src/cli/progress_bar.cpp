/*
 * Keeps the count and clock of one range and rewrites its line in place with "\r". Count and
 * SetRange only set state; SetPos, which Step also uses, decides whether a draw is due. Break ends
 * the line and forgets its width, so the next draw starts afresh.
 */
#include "cli/progress_bar.h"

#include <string>

namespace velmora::cli {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(50);

}  // namespace

void ProgressBar::Count(ProgressUnit unit, std::uint32_t total_bytes, std::uint32_t block_bytes) {
  state_.unit = unit;
  state_.total_bytes = total_bytes;
  state_.block_bytes = block_bytes;
}

void ProgressBar::SetRange(int upper) {
  state_.upper = upper;
  state_.pos = 0;
  started_ = std::chrono::steady_clock::now();
}

void ProgressBar::SetPos(int pos) {
  state_.pos = pos;
  const auto now = std::chrono::steady_clock::now();
  // Position 0 is the reset after a box: nothing to show.
  if (state_.upper <= 0 || pos <= 0 || (pos < state_.upper && now - last_draw_ < kRedrawInterval)) {
    return;
  }
  last_draw_ = now;
  state_.elapsed = now - started_;
  Draw();
}

void ProgressBar::Draw() {
  std::string line = ProgressLine(state_);
  const std::size_t width = line.size();
  // The spaces cover the tail of a longer line: after 60 characters, a line of 55 gets 5.
  if (width < drawn_width_) line.append(drawn_width_ - width, ' ');
  std::fprintf(out_, "\r%s", line.c_str());
  std::fflush(out_);
  drawn_ = true;
  drawn_width_ = width;
}

void ProgressBar::Break() {
  if (!drawn_) return;
  std::fputc('\n', out_);
  drawn_ = false;
  drawn_width_ = 0;
}

}  // namespace velmora::cli
