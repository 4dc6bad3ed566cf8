#pragma once

#include <windows.h>

#include "serial/com_device.h"
#include "serial/line_settings.h"
#include "serial/port_error.h"

namespace velmora::win32 {

// Reads the port's DCB (GetCommState), changes what ConfigureDcbLine decides and writes it back
// (SetCommState); every other member keeps the value the device reported. kNotRead when the DCB
// cannot be read (nothing changed), kRefused when the device does not take it (a rate or frame
// it cannot run).
[[nodiscard]] ConfigureResult ApplyCommState(HANDLE handle, const LineSettings& settings,
                                             PortError& error);

}  // namespace velmora::win32
