/*
 * Reads the calling thread's processor time from the system's per-thread clock and throws when the
 * system refuses.
 */
#include "support/thread_cpu_time.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include <stdexcept>

namespace velmora::testing {

std::chrono::nanoseconds ThreadCpuTime() {
#ifdef _WIN32
  FILETIME created{}, ended{}, kernel{}, user{};
  if (::GetThreadTimes(::GetCurrentThread(), &created, &ended, &kernel, &user) == 0) {
    throw std::runtime_error("GetThreadTimes failed");
  }
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  // A FILETIME counts units of 100 ns in two 32-bit halves: high 0 and low 156250 are 15,625,000
  // ns. Kernel and user time are added, as the POSIX clock does by itself.
  return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
#else
  timespec used{};
  if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used) != 0) {
    throw std::runtime_error("clock_gettime(CLOCK_THREAD_CPUTIME_ID) failed");
  }
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
#endif
}

}  // namespace velmora::testing
