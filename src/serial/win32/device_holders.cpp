#include "serial/device_holders.h"

namespace velmora {

// Windows lists the processes that have a device open only to a debugger's privileges, and
// its exclusive opens keep a second program out anyway: nothing to name here.
std::vector<std::vector<DeviceHolder>> FindHoldersOfEach(std::span<const std::string> paths) {
  return std::vector<std::vector<DeviceHolder>>(paths.size());
}

}  // namespace velmora
