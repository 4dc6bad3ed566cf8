#include "serial/pause.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

namespace velmora {

void PauseMs(std::uint32_t ms) {
  // An absolute deadline: a signal that interrupts the sleep does not stretch it.
  timespec deadline{};
  if (clock_gettime(CLOCK_MONOTONIC, &deadline) != 0) return;
  deadline.tv_sec += static_cast<time_t>(ms / 1000);
  deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

FineTimerScope::FineTimerScope() {
  const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  // Without the finer timer every pause and time-out is up to 50 µs late; that costs time,
  // not correctness, so a refusal is not an error.
  if (slack >= 0 && prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0) == 0) previous_ = slack;
}

FineTimerScope::~FineTimerScope() {
  if (previous_ >= 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previous_), 0, 0, 0);
}

}  // namespace velmora
