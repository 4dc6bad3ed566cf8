#include "serial/posix/fd_wait.h"

#include <poll.h>

#include <algorithm>

#include "serial/posix/errno_error.h"

namespace velmora::posix {
namespace {

timespec TimeLeft(Clock::time_point deadline) {
  const auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

Deadline DeadlineAfter(std::optional<std::uint64_t> limit_ms) {
  if (!limit_ms) return std::nullopt;
  return Clock::now() + std::chrono::milliseconds(*limit_ms);
}

// Asleep in ppoll() until the descriptor is ready or the deadline passes, to the nanosecond
// (the timer slack of a run is 1 ns), through any signals.
WaitResult WaitForFd(int fd, short events, const Deadline& deadline, PortError& error) {
  for (;;) {
    pollfd watched{fd, events, 0};
    timespec left{};
    if (deadline) left = TimeLeft(*deadline);
    const int ready = ::ppoll(&watched, 1, deadline ? &left : nullptr, nullptr);
    if (ready < 0) {
      if (errno == EINTR) continue;
      error = ErrnoError("poll");
      return WaitResult::kFailed;
    }
    if (ready == 0) return WaitResult::kTimedOut;
    if ((watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return WaitResult::kHangUp;
    return WaitResult::kReady;
  }
}

}  // namespace velmora::posix
