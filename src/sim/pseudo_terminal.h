#pragma once

#include <string>

#include "sim/file_descriptor.h"

namespace velmora::sim {

// The chip's end of a fresh pseudo-terminal, and the path under which the host opens the other.
struct PseudoTerminal {
  FileDescriptor master;  // non-blocking, closed on exec
  std::string slave_path;
};

[[nodiscard]] bool OpenPseudoTerminal(PseudoTerminal& terminal, std::string& error);

// A serial device forgets its user's exclusive claim (TIOCEXCL) when that user's last
// descriptor closes, also when the user was killed; a pseudo-terminal whose master stays open
// keeps it. Once the host has gone, the chip's end drops the claim as a device would, so that
// the next host can open the port. Opening a claimed terminal takes CAP_SYS_ADMIN (root):
// without it the claim stays.
void ReleaseHostClaim(int master);

}  // namespace velmora::sim
