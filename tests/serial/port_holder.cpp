/*
 * Forks a child that opens a port and reports the result as one byte, '1' or '0', over a pipe; the
 * constructor blocks until that byte or end of file arrives. A second pipe runs the other way and
 * carries no data: the child waits in a read that ends when the parent closes its write end, so
 * Release() closes first and reaps afterwards.
 */
#include "port_holder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "serial/serial_port.h"

namespace velmora::testing {
namespace {

// The child: open, report, wait for the parent to let go (or to die), close, end.
[[noreturn]] void HoldInChild(const ComPortMapper& mapper, const ComPortName& name, int ready_fd,
                              int release_fd) {
  SerialPort port(mapper);
  const char opened = port.OpenComPort(name, 9600, 2) ? '1' : '0';
  const bool told = ::write(ready_fd, &opened, 1) == 1;
  char ignored;
  while (told && ::read(release_fd, &ignored, 1) < 0 && errno == EINTR) {
  }
  (void)port.CloseComPort();
  ::_exit(opened == '1' && told ? 0 : 1);
}

}  // namespace

PortHolder::PortHolder(const ComPortMapper& mapper, const ComPortName& name) {
  int ready[2], release[2];
  if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  child_ = ::fork();
  if (child_ == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    // Does not return, so the child cannot run on into the parent's half of the constructor.
    HoldInChild(mapper, name, ready[1], release[0]);
  }
  ::close(ready[1]);
  ::close(release[0]);
  release_fd_ = release[1];
  if (child_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    ::close(ready[0]);
    return;
  }
  char opened = '0';
  // If the child dies before reporting, read returns 0 and the port counts as not held.
  holds_ = ::read(ready[0], &opened, 1) == 1 && opened == '1';
  ::close(ready[0]);
}

PortHolder::~PortHolder() {
  Release();
}

void PortHolder::Release() {
  if (release_fd_ >= 0) ::close(release_fd_);
  release_fd_ = -1;
  if (child_ > 0) {
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // Makes a later Release(), such as the destructor's after an explicit one, do nothing.
  child_ = -1;
  holds_ = false;
}

}  // namespace velmora::testing
