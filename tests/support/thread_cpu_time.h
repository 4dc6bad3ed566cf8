#pragma once

#include <chrono>

namespace velmora::testing {

// The processor time the calling thread has used so far, user and system. On Windows the
// system counts it in scheduler ticks (10 to 16 ms), so only large differences mean much.
[[nodiscard]] std::chrono::nanoseconds ThreadCpuTime();

}  // namespace velmora::testing
