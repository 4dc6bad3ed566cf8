#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "cli/progress_line.h"

namespace velmora::cli {

// A one-line progress bar on a terminal: redrawn in place, at most every 50 ms (a probe loop
// steps it every 3 ms and must not wait for the terminal), and always when it is full. What it
// counts decides the figures after it (cli/progress_line.h).
class ProgressBar {
 public:
  explicit ProgressBar(std::FILE* out) : out_(out) {}

  // What the next range counts; blocks of `block_bytes` out of an image of `total_bytes`.
  void Count(ProgressUnit unit, std::uint32_t total_bytes = 0, std::uint32_t block_bytes = 0);
  // A new range starts the count and its clock.
  void SetRange(int upper);
  void SetStep(int step) { state_step_ = step; }
  void SetPos(int pos);
  void Step() { SetPos(state_.pos + state_step_); }
  // Ends the bar's line, so that other text starts on a line of its own.
  void Break();

 private:
  void Draw();

  std::FILE* out_;
  ProgressState state_;
  int state_step_ = 1;
  std::chrono::steady_clock::time_point started_{};
  bool drawn_ = false;
  std::size_t drawn_width_ = 0;  // of the line on the terminal, to blank what a shorter one leaves
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace velmora::cli
