#include "serial/pause.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <chrono>

namespace velmora {
namespace {

// Sleeps until `until` on the monotonic clock, which the steady clock reads on Linux. An
// absolute deadline: a signal that interrupts the sleep does not stretch it.
void SleepUntil(PauseClock::time_point until) {
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(until.time_since_epoch()).count();
  const timespec deadline{static_cast<time_t>(ns / 1'000'000'000),
                          static_cast<long>(ns % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace

void PauseMs(std::uint32_t ms) {
  SleepUntil(PauseClock::now() + std::chrono::milliseconds(ms));
}

void PauseUntil(PauseClock::time_point deadline) {
  SleepUntil(deadline);
}

FineTimerScope::FineTimerScope() {
  const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  // Without the finer timer every pause and time-out is up to 50 us late; that costs time,
  // not correctness, so a refusal is not an error.
  if (slack >= 0 && prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0) == 0) previous_ = slack;
}

FineTimerScope::~FineTimerScope() {
  if (previous_ >= 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previous_), 0, 0, 0);
}

}  // namespace velmora
