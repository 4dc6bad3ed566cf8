#include "serial/fine_wait.h"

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
  while (WaitClock::now() < deadline) {
  }
}

}  // namespace velmora
