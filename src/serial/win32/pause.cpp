#include "serial/pause.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <chrono>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace velmora {
namespace {

// The timer period a run asks for, for the sleeps without a high-resolution timer: without it
// Windows wakes Sleep() every 15.6 ms.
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

// Sleeps for `left` on this thread's high-resolution timer; false when the system has none or
// it failed, and the caller sleeps another way.
bool SleepOnTimer(PauseClock::duration left) {
  const HANDLE timer = ThisThreadsTimer();
  if (timer == nullptr) return false;
  LARGE_INTEGER due{};
  // Relative, in 100 ns units, rounded up: the timer never rings before its time.
  const auto ticks =
      std::chrono::ceil<std::chrono::duration<LONGLONG, std::ratio<1, 10'000'000>>>(left);
  due.QuadPart = -ticks.count();
  return ::SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) != 0 &&
         ::WaitForSingleObject(timer, INFINITE) == WAIT_OBJECT_0;
}

}  // namespace

void PauseMs(std::uint32_t ms) {
  PauseUntil(PauseClock::now() + std::chrono::milliseconds(ms));
}

void PauseUntil(PauseClock::time_point deadline) {
  // Never shorter than asked: Sleep() may end up to a timer period early, and a sleep that
  // ended early sleeps again for what is left.
  for (auto left = deadline - PauseClock::now(); left > PauseClock::duration::zero();
       left = deadline - PauseClock::now()) {
    if (!SleepOnTimer(left)) {
      ::Sleep(static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }
  }
}

FineTimerScope::FineTimerScope() {
  // Without the finer period a pause without a high-resolution timer lasts up to 15.6 ms; that
  // costs time, not correctness, so a refusal is not an error.
  if (::timeBeginPeriod(kFinePeriodMs) == TIMERR_NOERROR) previous_ = kFinePeriodMs;
}

FineTimerScope::~FineTimerScope() {
  // Each granted request must be ended with the same period; the result has nobody to tell.
  if (previous_ >= 0) (void)::timeEndPeriod(static_cast<UINT>(previous_));
}

}  // namespace velmora
