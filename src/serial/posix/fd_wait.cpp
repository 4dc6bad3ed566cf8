#include "serial/posix/fd_wait.h"

#include <poll.h>

#include <algorithm>

#include "serial/fine_wait.h"
#include "serial/posix/errno_error.h"

namespace velmora::posix {
namespace {

timespec TimeLeft(Clock::time_point deadline) {
  const auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// One ppoll() until `deadline` (none: no limit), through any signals.
WaitResult PollUntil(int fd, short events, const Deadline& deadline, PortError& error) {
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

}  // namespace

Deadline DeadlineAfter(std::optional<std::uint64_t> limit_ms) {
  if (!limit_ms) return std::nullopt;
  return Clock::now() + std::chrono::milliseconds(*limit_ms);
}

WaitResult WaitForFd(int fd, short events, const Deadline& deadline, PortError& error) {
  if (!deadline || !FineTimingOnThisThread()) return PollUntil(fd, events, deadline, error);
  // Asleep until shortly before the deadline, then looking without sleeping until it passes:
  // the time-out ends on time, and a byte that comes in that stretch is taken at once.
  const WaitResult slept = PollUntil(fd, events, WakeBefore(*deadline), error);
  if (slept != WaitResult::kTimedOut) return slept;
  WaitResult looked = WaitResult::kTimedOut;
  SpinUntil(*deadline, [&] {
    looked = PollUntil(fd, events, Clock::now(), error);
    return looked != WaitResult::kTimedOut;
  });
  return looked;
}

}  // namespace velmora::posix
