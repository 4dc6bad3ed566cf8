#include "cli/progress_bar.h"

#include <algorithm>
#include <string>

namespace velmora::cli {
namespace {

constexpr int kBarWidth = 40;
constexpr auto kRedrawInterval = std::chrono::milliseconds(50);

}  // namespace

void ProgressBar::SetRange(int upper) {
  upper_ = upper;
  pos_ = 0;
}

void ProgressBar::SetPos(int pos) {
  pos_ = pos;
  const auto now = std::chrono::steady_clock::now();
  // Position 0 is the reset after a box: nothing to show.
  if (upper_ <= 0 || pos_ <= 0 || (pos_ < upper_ && now - last_draw_ < kRedrawInterval)) return;
  last_draw_ = now;
  Draw();
}

void ProgressBar::Draw() {
  const int shown = std::clamp(pos_, 0, upper_);
  const int filled = shown * kBarWidth / upper_;
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(kBarWidth - filled), '.');
  std::fprintf(out_, "\r[%s] %d/%d", bar.c_str(), shown, upper_);
  std::fflush(out_);
  drawn_ = true;
}

void ProgressBar::Break() {
  if (!drawn_) return;
  std::fputc('\n', out_);
  drawn_ = false;
}

}  // namespace velmora::cli
