#pragma once

#include <string>

#include "serial/serial_port.h"

namespace velmora {

// One line on why the port could not be opened or used: the device, what failed and the
// system's reason, with a hint where one helps (permission, a port held by another program, an
// adapter that is not there). The console shows it under the box; the window does not.
[[nodiscard]] std::string PortFailureDetail(const ComPortName& name, const SerialPort& port);

}  // namespace velmora
