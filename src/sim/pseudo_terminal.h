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

}  // namespace velmora::sim
