#pragma once

#include <windows.h>

#include <string_view>
#include <system_error>

#include "serial/port_error.h"

namespace velmora::win32 {

// The reason a Windows call just gave (GetLastError), with what we were doing. The system
// category turns the code into the system's own message text.
[[nodiscard]] inline PortError Win32Error(std::string_view operation,
                                          DWORD code = ::GetLastError()) {
  return {std::string(operation), std::error_code(static_cast<int>(code), std::system_category())};
}

// Errors that mean the device went away (a USB adapter unplugged under an open handle): nothing
// on this handle will work again.
[[nodiscard]] inline bool IsDeviceGoneError(DWORD code) {
  return code == ERROR_BAD_COMMAND || code == ERROR_GEN_FAILURE ||
         code == ERROR_DEVICE_NOT_CONNECTED || code == ERROR_DEVICE_REMOVED;
}

}  // namespace velmora::win32
