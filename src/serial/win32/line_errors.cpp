/*
 * Reports line errors that arrive after Start, which discards those already pending. If Start's
 * query fails, Check asks the device nothing and reports no error.
 */
#include "serial/win32/line_errors.h"

#include "serial/win32/win32_error.h"

namespace velmora::win32 {
namespace {

constexpr DWORD kLineErrors = CE_FRAME | CE_OVERRUN | CE_RXPARITY | CE_BREAK | CE_RXOVER;

}  // namespace

void LineErrorWatch::Start(HANDLE handle) {
  DWORD errors = 0;
  watching_ = ::ClearCommError(handle, &errors, nullptr) != 0;
}

LineErrorWatch::Verdict LineErrorWatch::Check(HANDLE handle, PortError& error) const {
  if (!watching_) return Verdict::kClean;
  DWORD errors = 0;
  if (::ClearCommError(handle, &errors, nullptr) == 0) {
    error = Win32Error("ClearCommError");
    return Verdict::kGone;
  }
  // ClearCommError also resets the flags it returns, so an error is seen by one Check only.
  if ((errors & kLineErrors) == 0) return Verdict::kClean;
  error = {"line error (frame, overrun, parity or break)",
           std::make_error_code(std::errc::io_error)};
  return Verdict::kLineError;
}

}  // namespace velmora::win32
