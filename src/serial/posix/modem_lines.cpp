/*
 * Changes modem lines through ioctls that touch only the bits in the mask, leaving the others as
 * they are.
 */
#include "serial/posix/modem_lines.h"

#include <sys/ioctl.h>

#include "serial/posix/errno_error.h"

namespace velmora::posix {

bool SetDtrLine(int fd, bool raised, PortError& error) {
  int lines = TIOCM_DTR;
  // Unlike in DropDtrAndRts, an unsupported ioctl is a failure here.
  if (::ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &lines) == 0) return true;
  error = ErrnoError(raised ? "TIOCMBIS (raise DTR)" : "TIOCMBIC (drop DTR)");
  return false;
}

bool DropDtrAndRts(int fd, PortError& error) {
  int lines = TIOCM_DTR | TIOCM_RTS;
  if (::ioctl(fd, TIOCMBIC, &lines) == 0 || IsUnsupportedIoctl(errno)) return true;
  error = ErrnoError("TIOCMBIC (drop DTR and RTS)");
  return false;
}

}  // namespace velmora::posix
