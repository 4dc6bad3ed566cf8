#include "serial/com_device.h"

namespace velmora {
namespace {

// Windows opens its ports by their own names: COMn is the device \\.\COMn, for every number
// the program builds.
constexpr DeviceRange kWindowsDevices[] = {
    {kFirstComPort, kLastComPort, kComPortNamePrefix, kFirstComPort},
};

}  // namespace

std::span<const DeviceRange> SystemDeviceTable() {
  return kWindowsDevices;
}

PortsFolderUse SystemPortsFolderUse() {
  return PortsFolderUse::kIgnored;
}

}  // namespace velmora
