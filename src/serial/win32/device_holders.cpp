#include "serial/device_holders.h"

namespace velmora {

// Windows lists the processes that have a device open only to a debugger's privileges, and
// its exclusive opens keep a second program out anyway: nothing to name here.
std::vector<DeviceHolder> FindDeviceHolders(const std::string& /*path*/) {
  return {};
}

}  // namespace velmora
