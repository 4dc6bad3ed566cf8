#include "serial/posix/exclusive_open.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "serial/posix/uucp_lock.h"

namespace velmora::posix {
namespace {

PortError NotATerminal() {
  return {"not a terminal", std::make_error_code(std::errc::inappropriate_io_control_operation)};
}

// Refuses a path that cannot be a terminal before it is opened: opening a regular file or a
// disk for writing is harmless, but nothing good can come of it.
bool IsCharacterDevice(const std::string& path, PortError& error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    error = ErrnoError("open");
    return false;
  }
  if (!S_ISCHR(info.st_mode)) {
    error = NotATerminal();
    return false;
  }
  return true;
}

// Root's opens pass the TIOCEXCL of another program, so look at the flag before taking the
// terminal over.
bool HeldExclusivelyElsewhere(int fd, PortError& error) {
  int held = 0;
  if (::ioctl(fd, TIOCGEXCL, &held) != 0) {
    if (IsUnsupportedIoctl(errno)) return false;  // a kernel too old to tell
    error = ErrnoError("TIOCGEXCL");
    return true;
  }
  if (held != 0) {
    error = {"held exclusively by another program",
             std::make_error_code(std::errc::device_or_resource_busy)};
  }
  return held != 0;
}

}  // namespace

UniqueFd OpenExclusive(const std::string& path, PortError& error) {
  // 1. Only a character device can be a terminal.
  if (!IsCharacterDevice(path, error)) return {};
  // 1a. A terminal program that claimed the port with a lock file keeps it, and its lines are
  //     not touched by an open of ours.
  if (const std::optional<pid_t> holder = UucpLockHolder(path, kUucpLockFolders)) {
    error = {"lock file", HeldThroughLockFile(*holder)};
    return {};
  }
  // 2. Open without blocking on the carrier; transfers wait in poll() against their deadlines.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    error = ErrnoError("open");
    return {};
  }
  // 3. A character device that is not a terminal (/dev/null, a sound card) is no port either.
  if (::isatty(fd.get()) == 0) {
    error = errno == ENOTTY ? NotATerminal() : ErrnoError("isatty");
    return {};
  }
  // 4. The lock that every cooperating program, root included, respects.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    error = ErrnoError("exclusive lock");
    return {};
  }
  // 5. The terminal's own exclusive flag, for programs that do not lock.
  if (HeldExclusivelyElsewhere(fd.get(), error)) return {};
  if (::ioctl(fd.get(), TIOCEXCL) != 0) {
    error = ErrnoError("TIOCEXCL");
    return {};
  }
  return fd;
}

bool ReleaseExclusive(int fd, PortError& error) {
  if (::ioctl(fd, TIOCNXCL) == 0) return true;
  error = ErrnoError("TIOCNXCL");
  return false;
}

}  // namespace velmora::posix
