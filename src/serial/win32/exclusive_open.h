#pragma once

#include <string>

#include "serial/port_error.h"
#include "serial/win32/unique_handle.h"

namespace velmora::win32 {

// Opens a port by the system's own name (\\.\COM3) for reading and writing, exclusively (no
// sharing: the open fails while another program holds the port) and for synchronous transfers,
// which wait as long as the port's time-outs say. An empty handle on failure, with the reason
// in `error`.
[[nodiscard]] UniqueHandle OpenExclusive(const std::string& path, PortError& error);

}  // namespace velmora::win32
