#pragma once

#include <string>
#include <string_view>

namespace velmora::testing {

// Whether Wine would take a device of this name in /dev for a serial port: at start-up it gives
// COM names to /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM*, whatever its registry says.
[[nodiscard]] bool IsSerialDeviceName(std::string_view name);

// Moves this process into a mount namespace of its own whose /dev is a copy of the machine's
// without its serial devices, so that Wine started from here finds none of them and opens none
// of them when a program probes its COM ports. Everything else in /dev stays reachable (bound
// from the original); /dev/ptmx leads to the same pseudo-terminals. Programs started afterwards
// inherit the namespace, and so do threads started afterwards: call it before starting any.
// It takes root (CAP_SYS_ADMIN). Done once per process; later calls give the first result.
[[nodiscard]] bool EnterPrivateDevices(std::string& error);

}  // namespace velmora::testing
