/*
 * Turns polling of the pseudo-terminal's master and the stop signal into single events, and moves
 * bytes across the master. host_present_ picks between two ways of waiting: Wait and Read clear it
 * when the host's end hangs up, and the polling wait sets it again. The caller answers kInput with
 * Read, and calls Linger before the chip's end closes, since Linger measures from the last
 * successful Write.
 */
#include "sim/master_port.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "sim/pseudo_terminal.h"
#include "sim/system_error.h"

namespace velmora::sim {
namespace {

// The time left until `deadline` for ppoll(); null (no limit) without one.
[[nodiscard]] const timespec* TimeLeft(std::optional<SimTime> deadline, timespec& left) {
  if (!deadline) return nullptr;
  // Clamped at zero, so a deadline already past makes ppoll() return at once; a negative time
  // would be refused. 1.5 s left becomes 1 s and 500,000,000 ns.
  const Nanos rest = std::max(Nanos{0}, *deadline - SimClock::now());
  left.tv_sec = static_cast<time_t>(rest.count() / 1'000'000'000);
  left.tv_nsec = static_cast<long>(rest.count() % 1'000'000'000);
  return &left;
}

[[nodiscard]] bool Due(std::optional<SimTime> deadline) {
  return deadline && SimClock::now() >= *deadline;
}

}  // namespace

void MasterPort::HostGone() {
  host_present_ = false;
  ReleaseHostClaim(master_.get());
}

PortEvent MasterPort::Wait(std::optional<SimTime> deadline) {
  return host_present_ ? WaitWithHost(deadline) : WaitWithoutHost(deadline);
}

PortEvent MasterPort::WaitWithHost(std::optional<SimTime> deadline) {
  pollfd fds[2] = {{master_.get(), POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
  for (;;) {
    timespec left{};
    // The time left is worked out anew on each pass, so a signal that interrupts the wait does not
    // lengthen it.
    const int ready = ::ppoll(fds, 2, TimeLeft(deadline, left), nullptr);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Fail("cannot wait on the pseudo-terminal");
    if (ready == 0) return PortEvent::kDeadline;
    // Stop is looked at before input, so a host that keeps writing cannot hold it back.
    if (fds[1].revents != 0) return PortEvent::kStop;
    // Input comes first: what the host wrote before it closed is still there to read.
    if ((fds[0].revents & POLLIN) != 0) return PortEvent::kInput;
    if ((fds[0].revents & POLLHUP) != 0) {
      HostGone();
      return PortEvent::kHostLeft;
    }
    error_ = "the pseudo-terminal reports an error";
    return PortEvent::kError;
  }
}

PortEvent MasterPort::WaitWithoutHost(std::optional<SimTime> deadline) {
  for (;;) {
    SimTime look_again = SimClock::now() + kHostAwayPollInterval;
    if (deadline) look_again = std::min(look_again, *deadline);
    pollfd stop = {stop_.fd(), POLLIN, 0};
    timespec left{};
    const int ready = ::ppoll(&stop, 1, TimeLeft(look_again, left), nullptr);
    if (ready < 0 && errno != EINTR) return Fail("cannot wait for the stop signal");
    if (ready > 0) return PortEvent::kStop;

    // Looked at before the deadline, so a host that is back is reported even when the time has run
    // out too.
    pollfd master = {master_.get(), POLLIN, 0};
    if (::poll(&master, 1, 0) < 0 && errno != EINTR) return Fail("cannot poll the pseudo-terminal");
    if ((master.revents & POLLHUP) == 0) {
      host_present_ = true;
      return PortEvent::kHostBack;
    }
    if (Due(deadline)) return PortEvent::kDeadline;
  }
}

// Reads until the non-blocking master has nothing more. A hang-up also returns true, possibly with
// bytes read before it, so the caller must check host_present() as well.
bool MasterPort::Read(std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::uint8_t chunk[512];
  for (;;) {
    const ssize_t got = ::read(master_.get(), chunk, sizeof chunk);
    if (got > 0) {
      bytes.insert(bytes.end(), chunk, chunk + got);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // Linux answers EIO once no slave is open and its last bytes have been read.
    if (got == 0 || errno == EIO) {
      HostGone();
      return true;
    }
    error_ = SystemError("cannot read from the pseudo-terminal");
    return false;
  }
}

bool MasterPort::Write(std::uint8_t byte) {
  for (;;) {
    const ssize_t put = ::write(master_.get(), &byte, 1);
    if (put == 1) {
      // Linger counts from here; a write that fails leaves the earlier time standing.
      last_write_ = SimClock::now();
      return true;
    }
    if (put < 0 && errno == EINTR) continue;
    return false;
  }
}

void MasterPort::Linger(Nanos most) {
  if (!last_write_ || !master_.valid()) return;
  // With 500 ms allowed and 200 ms gone since the last byte, at most 300 ms of waiting remain.
  const std::optional<SimTime> until = *last_write_ + most;
  while (host_present_ && !Due(until)) {
    // No events asked for: only a hang-up (the host closing) or the time ends the wait.
    pollfd master = {master_.get(), 0, 0};
    timespec left{};
    const int ready = ::ppoll(&master, 1, TimeLeft(until, left), nullptr);
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0) host_present_ = false;
  }
}

PortEvent MasterPort::Fail(const std::string& what) {
  error_ = SystemError(what);
  return PortEvent::kError;
}

}  // namespace velmora::sim
