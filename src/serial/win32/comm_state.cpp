#include "serial/win32/comm_state.h"

#include "serial/dcb_line.h"
#include "serial/win32/dcb_access.h"
#include "serial/win32/win32_error.h"

namespace velmora::win32 {

ConfigureResult ApplyCommState(HANDLE handle, const LineSettings& settings, PortError& error) {
  // 1. The current settings.
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (::GetCommState(handle, &dcb) == 0) {
    error = Win32Error("GetCommState");
    return ConfigureResult::kNotRead;
  }
  // 2. Change what we decide.
  WriteDcbLine(ConfigureDcbLine(ReadDcbLine(dcb), settings), dcb);
  // 3. Write them at once; the driver refuses what it cannot run.
  if (::SetCommState(handle, &dcb) == 0) {
    error = Win32Error("SetCommState");
    return ConfigureResult::kRefused;
  }
  return ConfigureResult::kApplied;
}

}  // namespace velmora::win32
