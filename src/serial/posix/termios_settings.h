#pragma once

#include "serial/com_device.h"
#include "serial/line_settings.h"
#include "serial/port_error.h"

namespace velmora::posix {

// Reads the terminal's settings, changes what LineSettings names plus raw 8-bit transfer
// without flow control, and writes them back; every other member keeps the value the device
// reported. Any baud rate goes (termios2 with BOTHER), 14400 included. The device has refused
// a rate when it reports back one more than kBaudToleranceRatio off; a rate of 0 is refused,
// since it would mean "hang up".
[[nodiscard]] ConfigureResult ApplyLineSettings(int fd, const LineSettings& settings,
                                                PortError& error);

// A UART frame of ten bits still lines up when the two ends differ by 2 %.
inline constexpr double kBaudToleranceRatio = 0.02;

}  // namespace velmora::posix
