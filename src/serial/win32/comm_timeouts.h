#pragma once

#include <windows.h>

#include "serial/com_timeouts.h"
#include "serial/port_error.h"

namespace velmora::win32 {

// Replaces the port's five time-outs (GetCommTimeouts, then SetCommTimeouts); the driver then
// ends every ReadFile and WriteFile by them.
[[nodiscard]] bool ApplyCommTimeouts(HANDLE handle, const ComTimeouts& timeouts, PortError& error);

}  // namespace velmora::win32
