#pragma once

#include <memory>
#include <vector>

#include "cli/command.h"

namespace velmora::cli {

// The commands that read the records' databases (report), added after the others in a build
// that has any database; none in a build that keeps JSON Lines only.
void AddDatabaseCommands(std::vector<std::unique_ptr<Command>>& commands);

}  // namespace velmora::cli
