#include "isp/port_failure_detail.h"

#include "serial/port_hints.h"

namespace velmora {

std::string PortFailureDetail(const ComPortName& name, const SerialPort& port) {
  if (port.DevicePath().empty()) return NoDeviceDetail(name.Shown());
  const PortError& error = port.LastError();
  return port.DevicePath() + ": " + error.Describe() + std::string(PortFailureHint(error.error));
}

}  // namespace velmora
