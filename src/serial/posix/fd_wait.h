#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "serial/port_error.h"

namespace velmora::posix {

using Clock = std::chrono::steady_clock;
// The moment a transfer gives up; none when it waits without limit.
using Deadline = std::optional<Clock::time_point>;

// The deadline `limit_ms` from now (none stays none).
[[nodiscard]] Deadline DeadlineAfter(std::optional<std::uint64_t> limit_ms);

enum class WaitResult { kReady, kTimedOut, kHangUp, kFailed };

// Waits until the descriptor is ready for `events` (POLLIN, POLLOUT) or the deadline passes.
// A signal does not cut the wait short. kFailed leaves the reason in `error`.
[[nodiscard]] WaitResult WaitForFd(int fd, short events, const Deadline& deadline,
                                   PortError& error);

}  // namespace velmora::posix
