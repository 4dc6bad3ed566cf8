#pragma once

#include <chrono>
#include <cstdio>

namespace velmora::cli {

// A one-line progress bar on a terminal: redrawn in place, at most every 50 ms (a probe loop
// steps it every 3 ms and must not wait for the terminal), and always when it is full.
class ProgressBar {
 public:
  explicit ProgressBar(std::FILE* out) : out_(out) {}

  void SetRange(int upper);
  void SetStep(int step) { step_ = step; }
  void SetPos(int pos);
  void Step() { SetPos(pos_ + step_); }
  // Ends the bar's line, so that other text starts on a line of its own.
  void Break();

 private:
  void Draw();

  std::FILE* out_;
  int upper_ = 0, step_ = 1, pos_ = 0;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace velmora::cli
