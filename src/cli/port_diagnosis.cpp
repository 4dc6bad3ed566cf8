/*
 * Explains why a named port is missing from the list, and joins port names for messages.
 * WhyNotListed narrows it down in turn: is the name a port's, does it have a device, do others
 * hold that device, does it fail to open.
 */
#include "cli/port_diagnosis.h"

#include "serial/com_device.h"
#include "serial/device_holders.h"
#include "serial/port_hints.h"
#include "serial/serial_port.h"

namespace velmora::cli {
namespace {

// The port whose list row shows `shown` (COM3), whether or not the probe listed it.
std::optional<ComPortName> NamedPort(std::string_view shown) {
  // The match is exact: "com3" does not find the port shown as COM3.
  for (std::uint32_t n = kFirstComPort; n <= kLastComPort; ++n) {
    const ComPortName name = MakeComPortName(n);
    if (name.Shown() == shown) return name;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> WhyNotListed(const std::string& shown) {
  const std::optional<ComPortName> name = NamedPort(shown);
  if (!name) return std::nullopt;
  const ComPortMapper mapper(".", SystemDeviceTable());
  const std::optional<std::string> device = mapper.DevicePath(*name);
  if (!device) return std::nullopt;
  // Asked before the probe, so a held device is reported by its holders and not by an open error.
  if (const std::vector<DeviceHolder> holders = FindDeviceHolders(*device); !holders.empty())
    return "is in use by " + DescribeHolders(holders);
  PortError reason;
  // A port that opens by now has nothing left to explain, and an error that means no device counts
  // as having none.
  if (ProbeComPort(mapper, *name, &reason) || IsNoDeviceError(reason.error)) return std::nullopt;
  return "cannot be opened: " + *device + ": " + reason.Describe() +
         std::string(PortFailureHint(reason.error));
}

std::string JoinRows(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows)
    text += (text.empty() ? "" : ", ") + row;
  return text.empty() ? "none" : text;
}

}  // namespace velmora::cli
