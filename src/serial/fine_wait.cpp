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

bool SpinUntil(WaitClock::time_point deadline, const std::function<bool()>& done) {
  for (;;) {
    const bool last_look = WaitClock::now() >= deadline;
    if (done && done()) return true;
    if (last_look) return false;
    // Yielding, not only looping: on a machine with few cores, the kernel's own work that
    // moves the bytes of a serial line (and of a pseudo-terminal) must still get a core.
    std::this_thread::yield();
  }
}

}  // namespace velmora
