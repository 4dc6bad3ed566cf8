#pragma once

#include <optional>
#include <string>

#include "serial/serial_port.h"

namespace velmora {

// One line on why the port could not be opened or used: the device, what failed and the
// system's reason, with a hint where one helps (permission, a port held by another program, an
// adapter that is not there), and the processes that hold the device, by id and name. The
// console shows it under the box; the window does not.
[[nodiscard]] std::string PortFailureDetail(const ComPortName& name, const SerialPort& port);

// A line naming the other processes that have the device of the port's last open: one that
// reads it takes the chip's replies. None when nobody else is seen with it.
[[nodiscard]] std::optional<std::string> OtherHoldersDetail(const SerialPort& port);

}  // namespace velmora
