#include "serial/pause.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include "serial/fine_wait.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace velmora {
namespace {

// The timer period a run asks for: without it Windows wakes sleepers every 15.6 ms.
constexpr UINT kFinePeriodMs = 1;

// A waitable timer that wakes within a fraction of a millisecond (Windows 10 1803 and later);
// none where the system has no such timer. One per thread, for the thread's life.
struct HighResolutionTimer {
  HANDLE handle = ::CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                           TIMER_ALL_ACCESS);
  HighResolutionTimer() = default;
  HighResolutionTimer(const HighResolutionTimer&) = delete;
  HighResolutionTimer& operator=(const HighResolutionTimer&) = delete;
  ~HighResolutionTimer() {
    if (handle != nullptr) (void)::CloseHandle(handle);  // the thread is ending: nobody to tell
  }
};

HANDLE ThisThreadsTimer() {
  thread_local const HighResolutionTimer timer;
  return timer.handle;
}

// Sleeps until shortly before `wake` at the latest. With the high-resolution timer it wakes
// about on time; with Sleep() it may wake a whole timer period late, so it sleeps one period
// less and leaves the rest to the spin.
void SleepUntil(WaitClock::time_point wake) {
  const auto left = wake - WaitClock::now();
  if (left <= WaitClock::duration::zero()) return;
  if (const HANDLE timer = ThisThreadsTimer(); timer != nullptr) {
    LARGE_INTEGER due{};
    due.QuadPart = -std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() / 100;
    if (::SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) != 0 &&
        ::WaitForSingleObject(timer, INFINITE) == WAIT_OBJECT_0) {
      return;
    }
  }
  const auto whole_ms = std::chrono::floor<std::chrono::milliseconds>(left).count() - kFinePeriodMs;
  if (whole_ms > 0) ::Sleep(static_cast<DWORD>(whole_ms));
}

}  // namespace

void PauseMs(std::uint32_t ms) {
  if (!FineTimingOnThisThread()) {
    ::Sleep(ms);
    return;
  }
  const WaitClock::time_point deadline = WaitClock::now() + std::chrono::milliseconds(ms);
  SleepUntil(WakeBefore(deadline));
  SpinUntil(deadline);
}

FineTimerScope::FineTimerScope() {
  EnterFineTiming();
  // Without the finer period every pause lasts up to 15.6 ms; that costs time, not
  // correctness, so a refusal is not an error.
  if (::timeBeginPeriod(kFinePeriodMs) == TIMERR_NOERROR) previous_ = kFinePeriodMs;
}

FineTimerScope::~FineTimerScope() {
  // Each granted request must be ended with the same period; the result has nobody to tell.
  if (previous_ >= 0) (void)::timeEndPeriod(static_cast<UINT>(previous_));
  LeaveFineTiming();
}

}  // namespace velmora
