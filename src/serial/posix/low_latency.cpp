/*
 * Reads the driver's settings, changes one flag bit and writes them back; set_by_us_ tells Restore
 * whether there is anything to undo.
 */
#include "serial/posix/low_latency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

#include "serial/posix/errno_error.h"

namespace velmora::posix {

void LowLatency::Request(int fd) {
  if (set_by_us_) return;
  serial_struct info{};
  if (::ioctl(fd, TIOCGSERIAL, &info) != 0) return;
  // A flag found already set is not claimed, so Restore leaves it on.
  if ((info.flags & ASYNC_LOW_LATENCY) != 0) return;
  info.flags |= ASYNC_LOW_LATENCY;
  set_by_us_ = ::ioctl(fd, TIOCSSERIAL, &info) == 0;
}

bool LowLatency::Restore(int fd, PortError& error) {
  if (!set_by_us_) return true;
  // Cleared before the ioctls, so a failed restore is not repeated.
  set_by_us_ = false;
  serial_struct info{};
  if (::ioctl(fd, TIOCGSERIAL, &info) != 0) {
    error = ErrnoError("TIOCGSERIAL");
    return false;
  }
  info.flags &= ~ASYNC_LOW_LATENCY;
  if (::ioctl(fd, TIOCSSERIAL, &info) != 0) {
    error = ErrnoError("TIOCSSERIAL");
    return false;
  }
  return true;
}

}  // namespace velmora::posix
