#pragma once

#include <cstdint>

namespace velmora {

// Blocks the calling thread for `ms` whole milliseconds against the monotonic clock. The pauses
// of the boot-loader exchanges are short (1 ms, 5 ms), so they must not overshoot by much:
// under a FineTimerScope the last kSpinWindow is waited out against the clock.
void PauseMs(std::uint32_t ms);

// While it lives, sleeps and time-outs of this thread wake as close to their deadline as the
// system allows (Linux: timer slack of 1 ns instead of 50 µs; Windows: a 1 ms timer period),
// and pauses and read time-outs end by watching the clock (serial/fine_wait.h). Held for the
// length of a programming run.
class FineTimerScope {
 public:
  FineTimerScope();
  ~FineTimerScope();
  FineTimerScope(const FineTimerScope&) = delete;
  FineTimerScope& operator=(const FineTimerScope&) = delete;

 private:
  // What to undo: Linux, the timer slack to restore; Windows, the timer period to end. -1 when
  // nothing was changed.
  long previous_ = -1;
};

}  // namespace velmora
