/*
 * Gives the scripted host a raw 9600 baud serial line on top of POSIX calls. Open gets the
 * descriptor and sets the line up, Write and Read wait with poll because the descriptor does not
 * block, and Close gives it back. The value -1 in fd_ means that no port is open; Write and Read
 * need an open one.
 */
#include "scripted_host.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::sim::testing {
namespace {

using Clock = std::chrono::steady_clock;

[[nodiscard]] int MillisLeft(Clock::time_point deadline) {
  // Rounded up, so that 0.3 ms left becomes 1 and poll does not spin on a zero wait. Below, a
  // passed deadline becomes 0, because a negative timeout would make poll wait forever.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

[[nodiscard]] bool MakeRaw(int fd) {
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return false;
  ::cfmakeraw(&settings);
  // CLOCAL ignores the modem control lines and CREAD turns the receiver on.
  settings.c_cflag |= CLOCAL | CREAD;
  return ::cfsetispeed(&settings, B9600) == 0 && ::cfsetospeed(&settings, B9600) == 0 &&
         ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

}  // namespace

bool ScriptedHost::Open(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return false;
  if (MakeRaw(fd_)) return true;
  // A port that cannot be made raw is closed again, so a failed Open leaves nothing open.
  Close();
  return false;
}

void ScriptedHost::Close() {
  if (fd_ < 0) return;
  [[maybe_unused]] const int result = ::close(fd_);
  // Makes a second Close harmless.
  fd_ = -1;
}

bool ScriptedHost::Write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put > 0) {
      // A write may take just part of the bytes; the rest goes in the next round.
      bytes = bytes.subspan(static_cast<std::size_t>(put));
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EAGAIN) {
      pollfd out{fd_, POLLOUT, 0};
      // The 1000 ms limit holds for a single wait for room, not for the whole write.
      if (::poll(&out, 1, 1000) <= 0) return false;
      continue;
    }
    return false;
  }
  return true;
}

bool ScriptedHost::WriteByte(std::uint8_t byte) {
  return Write(std::span(&byte, 1));
}

HostRead ScriptedHost::Read(std::chrono::milliseconds timeout) {
  // Fixed once, so that retries after a signal or an empty read do not lengthen the wait.
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    pollfd in{fd_, POLLIN, 0};
    const int ready = ::poll(&in, 1, MillisLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return {HostReadResult::kError};
    if (ready == 0) return {HostReadResult::kTimeout};
    std::uint8_t byte = 0;
    const ssize_t got = ::read(fd_, &byte, 1);
    if (got == 1) return {HostReadResult::kByte, byte};
    // Nothing to read after all: go back to poll with the time that is left.
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // End of file or EIO: the chip's end is gone.
    if (got == 0 || errno == EIO || (in.revents & POLLHUP) != 0) return {HostReadResult::kHangUp};
    return {HostReadResult::kError};
  }
}

}  // namespace velmora::sim::testing
