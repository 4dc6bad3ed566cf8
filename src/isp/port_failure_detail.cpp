/*
 * Builds one-line texts on a port from its device path, its last error and the processes holding
 * the device, which are looked up afresh on each call.
 */
#include "isp/port_failure_detail.h"

#include "isp/isp_texts.h"
#include "serial/device_holders.h"
#include "serial/port_hints.h"

namespace velmora {
namespace {

// "; in use by 1234 (cat)", or nothing when nobody else is seen with the device.
std::string HoldersNote(const std::string& device) {
  const std::vector<DeviceHolder> holders = FindDeviceHolders(device);
  if (holders.empty()) return {};
  // The note carries its own leading "; ", so the empty result above leaves no dangling separator
  // in the caller's line.
  return std::string(kInUseByNote) + DescribeHolders(holders);
}

}  // namespace

std::string PortFailureDetail(const ComPortName& name, const SerialPort& port) {
  // Without a device path there is nothing to search holders for, so the line rests on the port's
  // shown name alone.
  if (port.DevicePath().empty()) return NoDeviceDetail(name.Shown());
  const PortError& error = port.LastError();
  return port.DevicePath() + ": " + error.Describe() + std::string(PortFailureHint(error.error)) +
         HoldersNote(port.DevicePath());
}

std::optional<std::string> OtherHoldersDetail(const SerialPort& port) {
  if (port.DevicePath().empty()) return std::nullopt;
  const std::vector<DeviceHolder> holders = FindDeviceHolders(port.DevicePath());
  if (holders.empty()) return std::nullopt;
  return port.DevicePath() + std::string(kAlsoInUseBy) + DescribeHolders(holders);
}

}  // namespace velmora
