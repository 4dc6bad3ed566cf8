/*
 * Detects line errors by comparing snapshots of the driver's counters: Start stores one, and Check
 * takes a fresh one per call without moving the stored one, so an old error keeps showing.
 */
#include "serial/posix/line_errors.h"

#include <sys/ioctl.h>

#include "serial/posix/errno_error.h"

namespace velmora::posix {
namespace {

bool Rose(const serial_icounter_struct& before, const serial_icounter_struct& now) {
  // Tests for a difference, not an increase, so a counter that wrapped around still shows.
  return now.frame != before.frame || now.overrun != before.overrun ||
         now.parity != before.parity || now.brk != before.brk ||
         now.buf_overrun != before.buf_overrun;
}

}  // namespace

void LineErrorWatch::Start(int fd) {
  // If the ioctl fails, Check reports kClean without querying the descriptor.
  watching_ = ::ioctl(fd, TIOCGICOUNT, &baseline_) == 0;
}

LineErrorWatch::Verdict LineErrorWatch::Check(int fd, PortError& error) const {
  if (!watching_) return Verdict::kClean;
  serial_icounter_struct now{};
  if (::ioctl(fd, TIOCGICOUNT, &now) != 0) {
    error = ErrnoError("TIOCGICOUNT");
    return Verdict::kGone;
  }
  if (!Rose(baseline_, now)) return Verdict::kClean;
  error = {"line error (frame, overrun, parity or break)",
           std::make_error_code(std::errc::io_error)};
  return Verdict::kLineError;
}

}  // namespace velmora::posix
