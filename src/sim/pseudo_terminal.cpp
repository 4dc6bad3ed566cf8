/*
 * Opens a master, prepares it and finds its slave's path, and later clears an exclusive claim
 * through a briefly opened slave.
 */
#include "sim/pseudo_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <stdlib.h>

#include <mutex>

#include "sim/system_error.h"

namespace velmora::sim {
namespace {

// ptsname() answers in a buffer of its own; simulators may start on several threads at once.
std::mutex ptsname_mutex;

// F_SETFL and F_SETFD replace the whole set, so the old flags are read first and kept.
[[nodiscard]] bool AddFlags(int fd, int get, int set, int flags, std::string& error) {
  const int old_flags = ::fcntl(fd, get);
  if (old_flags < 0 || ::fcntl(fd, set, old_flags | flags) < 0) {
    error = SystemError("cannot set the flags of the pseudo-terminal");
    return false;
  }
  return true;
}

}  // namespace

bool OpenPseudoTerminal(PseudoTerminal& terminal, std::string& error) {
  FileDescriptor master(::posix_openpt(O_RDWR | O_NOCTTY));
  if (!master.valid()) {
    error = SystemError("cannot open a pseudo-terminal");
    return false;
  }
  if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) {
    error = SystemError("cannot unlock the pseudo-terminal");
    return false;
  }
  // Without O_NONBLOCK, MasterPort::Read would block after the last byte instead of stopping at
  // EAGAIN.
  if (!AddFlags(master.get(), F_GETFL, F_SETFL, O_NONBLOCK, error) ||
      !AddFlags(master.get(), F_GETFD, F_SETFD, FD_CLOEXEC, error)) {
    return false;
  }
  std::string path;
  {
    const std::lock_guard lock(ptsname_mutex);
    const char* name = ::ptsname(master.get());
    if (name == nullptr) {
      error = SystemError("cannot name the pseudo-terminal");
      return false;
    }
    // Copied while the lock is held, as another ptsname() call may overwrite the buffer.
    path = name;
  }
  // The caller's terminal changes only here, after every step has succeeded; earlier returns close
  // the master.
  terminal.master = std::move(master);
  terminal.slave_path = std::move(path);
  return true;
}

void ReleaseHostClaim(int master) {
  char path[128];
  // ptsname_r() fills the local buffer, so the mutex is not needed.
  if (::ptsname_r(master, path, sizeof path) != 0) return;
  FileDescriptor slave(::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!slave.valid()) return;
  int claimed = 0;
  if (::ioctl(slave.get(), TIOCGEXCL, &claimed) == 0 && claimed != 0)
    ::ioctl(slave.get(), TIOCNXCL);
}

}  // namespace velmora::sim
