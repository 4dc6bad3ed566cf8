/*
 * Sets a port's time-outs by reading the current structure, replacing its five members and writing
 * it back.
 */
#include "serial/win32/comm_timeouts.h"

#include "serial/win32/win32_error.h"

namespace velmora::win32 {

bool ApplyCommTimeouts(HANDLE handle, const ComTimeouts& timeouts, PortError& error) {
  COMMTIMEOUTS comm{};
  if (::GetCommTimeouts(handle, &comm) == 0) {
    error = Win32Error("GetCommTimeouts");
    return false;
  }
  comm.ReadIntervalTimeout = timeouts.read_interval_ms;
  comm.ReadTotalTimeoutMultiplier = timeouts.read_multiplier_ms;
  comm.ReadTotalTimeoutConstant = timeouts.read_constant_ms;
  // The total is multiplier times byte count plus constant: 100 bytes at 1 and 500 may take 600
  // ms.
  comm.WriteTotalTimeoutMultiplier = timeouts.write_multiplier_ms;
  comm.WriteTotalTimeoutConstant = timeouts.write_constant_ms;
  if (::SetCommTimeouts(handle, &comm) == 0) {
    error = Win32Error("SetCommTimeouts");
    return false;
  }
  return true;
}

}  // namespace velmora::win32
