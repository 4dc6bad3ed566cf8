#pragma once

#include <string>
#include <vector>

#include "serial/com_port_name.h"
#include "serial/device_holders.h"
#include "serial/port_mapper.h"

namespace velmora {

// A port whose device other processes hold: a terminal program, `cat`, another Velmora.
struct HeldPort {
  ComPortName name;
  std::string device;  // the path the name maps to
  std::vector<DeviceHolder> holders;
};

// The ports from \\.\COM1 to \\.\COM256 whose devices other processes have open or claim by a
// lock file, in ascending port number. Nothing is opened: a held port's lines stay as its
// holder set them. The start-up probe's list is a separate matter; a port may be in both,
// when its holder did not take it exclusively.
[[nodiscard]] std::vector<HeldPort> FindHeldPorts(const ComPortMapper& mapper);

}  // namespace velmora
