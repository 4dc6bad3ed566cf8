#pragma once

#include <chrono>
#include <cstdint>

namespace velmora {

using PauseClock = std::chrono::steady_clock;

// Blocks the calling thread for at least `ms` whole milliseconds against the monotonic clock,
// asleep: the pauses of the boot-loader exchanges are short (1 ms, 5 ms) and a run makes
// thousands of them, so each one must cost no processor time and must not overshoot by much
// (see FineTimerScope).
void PauseMs(std::uint32_t ms);

// Blocks the calling thread, asleep, until `deadline` has passed. A long pause cut into
// slices ends each slice at its own deadline, so the slices' late wake-ups do not add up.
void PauseUntil(PauseClock::time_point deadline);

// While it lives, sleeps and time-outs of this thread wake as close to their deadline as the
// system allows (Linux: a timer slack of 1 ns instead of 50 us; Windows: a 1 ms timer period
// for the sleeps that cannot use a high-resolution timer). Held for the length of a
// programming run.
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
