#include "sim/stop_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include "sim/system_error.h"

namespace velmora::sim {

bool StopSignal::Open(std::string& error) {
  int ends[2];
  if (::pipe(ends) != 0) {
    error = SystemError("cannot make a pipe");
    return false;
  }
  read_end_ = FileDescriptor(ends[0]);
  write_end_ = FileDescriptor(ends[1]);
  for (const int fd : ends) {
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
      error = SystemError("cannot set the flags of a pipe");
      return false;
    }
  }
  return true;
}

void StopSignal::Raise() {
  if (raised_.exchange(true)) return;
  // One byte is all it takes; the pipe is empty before the first raise, so it cannot be full.
  const unsigned char byte = 1;
  while (::write(write_end_.get(), &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace velmora::sim
