#pragma once

#include <string>

#include "serial/port_error.h"
#include "serial/posix/unique_fd.h"

namespace velmora::posix {

// Opens a terminal for reading and writing, exclusively, without waiting for a carrier and
// without making it our controlling terminal. A path that is not a terminal is refused before
// anything is written to it. An empty descriptor on failure, with the reason in `error`.
[[nodiscard]] UniqueFd OpenExclusive(const std::string& path, PortError& error);

// Gives up the terminal's exclusive flag. It belongs to the terminal, not to our descriptor:
// left set, it would lock everyone else out for as long as a console or getty keeps the
// terminal open.
[[nodiscard]] bool ReleaseExclusive(int fd, PortError& error);

}  // namespace velmora::posix
