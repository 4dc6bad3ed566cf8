#pragma once

#include <chrono>
#include <cstdint>

namespace velmora::sim {

// The simulator reckons every time on the monotonic clock: wall-clock steps must never move a
// byte. The model works in nanoseconds so that a byte at 9600 baud (1041666.7 ns) loses nothing
// worth counting to rounding; the transcript shows microseconds.
using SimClock = std::chrono::steady_clock;
using SimTime = SimClock::time_point;
using Nanos = std::chrono::nanoseconds;

[[nodiscard]] inline std::int64_t MicrosBetween(SimTime from, SimTime to) {
  return std::chrono::duration_cast<std::chrono::microseconds>(to - from).count();
}

}  // namespace velmora::sim
