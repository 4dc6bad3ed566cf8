#include "app/held_ports.h"

namespace velmora {

std::vector<HeldPort> FindHeldPorts(const ComPortMapper& mapper) {
  std::vector<HeldPort> held;
  for (std::uint32_t n = kFirstComPort; n <= kLastComPort; ++n) {
    const ComPortName name = MakeComPortName(n);
    const std::optional<std::string> device = mapper.DevicePath(name);
    if (!device) continue;
    std::vector<DeviceHolder> holders = FindDeviceHolders(*device);
    if (!holders.empty()) held.push_back({name, *device, std::move(holders)});
  }
  return held;
}

}  // namespace velmora
