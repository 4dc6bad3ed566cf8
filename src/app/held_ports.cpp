/*
 * Asks once who holds the devices that the mapper gives for the port names, then keeps the ports
 * with at least one holder.
 */
#include "app/held_ports.h"

namespace velmora {

std::vector<HeldPort> FindHeldPorts(const ComPortMapper& mapper) {
  std::vector<ComPortName> names;
  std::vector<std::string> devices;
  for (std::uint32_t n = kFirstComPort; n <= kLastComPort; ++n) {
    const ComPortName name = MakeComPortName(n);
    if (const std::optional<std::string> device = mapper.DevicePath(name)) {
      names.push_back(name);
      devices.push_back(*device);
    }
  }
  std::vector<std::vector<DeviceHolder>> holders = FindHoldersOfEach(devices);
  std::vector<HeldPort> held;
  // The three lists run in parallel, so one index joins name, device and holders.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!holders[i].empty()) held.push_back({names[i], devices[i], std::move(holders[i])});
  return held;
}

}  // namespace velmora
