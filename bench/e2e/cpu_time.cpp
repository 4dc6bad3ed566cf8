/*
 * Reads the processor-time clocks of the calling thread and of the process, through one helper
 * that turns a failure into zero.
 */
#include "cpu_time.h"

#include <time.h>

namespace velmora::bench {
namespace {

Nanos CpuClock(clockid_t clock) {
  timespec used{};
  if (clock_gettime(clock, &used) != 0) return Nanos{};
  return std::chrono::seconds(used.tv_sec) + Nanos(used.tv_nsec);
}

}  // namespace

Nanos ThreadCpuTime() {
  return CpuClock(CLOCK_THREAD_CPUTIME_ID);
}

Nanos ProcessCpuTime() {
  return CpuClock(CLOCK_PROCESS_CPUTIME_ID);
}

}  // namespace velmora::bench
