#pragma once

#include <memory>
#include <vector>

#include "cli/command.h"

namespace velmora::cli {

// The commands that only some platforms have (report reads the databases, which the Windows
// program has no client for), added after the others.
void AddPlatformCommands(std::vector<std::unique_ptr<Command>>& commands);

}  // namespace velmora::cli
