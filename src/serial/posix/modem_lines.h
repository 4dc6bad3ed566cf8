#pragma once

#include "serial/port_error.h"

namespace velmora::posix {

// Raises or drops DTR at once.
[[nodiscard]] bool SetDtrLine(int fd, bool raised, PortError& error);

// Drops DTR and RTS, as a freshly configured port has them. A terminal without modem control
// lines (a pseudo-terminal) has nothing to drop: that is no failure.
[[nodiscard]] bool DropDtrAndRts(int fd, PortError& error);

}  // namespace velmora::posix
