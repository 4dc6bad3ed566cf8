#include "serial/fine_wait.h"

#include <thread>

namespace velmora {
namespace {

thread_local int fine_timing_depth = 0;

}  // namespace

void EnterFineTiming() {
  ++fine_timing_depth;
}

void LeaveFineTiming() {
  --fine_timing_depth;
}

bool FineTimingOnThisThread() {
  return fine_timing_depth > 0;
}

WaitClock::time_point WakeBefore(WaitClock::time_point deadline) {
  return FineTimingOnThisThread() ? deadline - kSpinWindow : deadline;
}

void SpinUntil(WaitClock::time_point deadline) {
  // Yielding, not only looping: on a machine with few cores, the kernel's own work that moves
  // the bytes of a serial line (and of a pseudo-terminal) must still get a core meanwhile.
  while (WaitClock::now() < deadline)
    std::this_thread::yield();
}

}  // namespace velmora
