#include <iterator>

#include "serial/com_device.h"

namespace velmora {
namespace {

// Where Linux puts the ports that have no ports/ entry: on-board UARTs first, then USB serial
// adapters, then USB modems (CDC ACM), 32 numbers each. Higher numbers have no default device.
constexpr DeviceRange kLinuxDevices[] = {
    {1, 32, "/dev/ttyS", 0},
    {33, 64, "/dev/ttyUSB", 0},
    {65, 96, "/dev/ttyACM", 0},
};

}  // namespace

std::span<const DeviceRange> SystemDeviceTable() {
  return kLinuxDevices;
}

PortsFolderUse SystemPortsFolderUse() {
  return PortsFolderUse::kPins;
}

}  // namespace velmora
