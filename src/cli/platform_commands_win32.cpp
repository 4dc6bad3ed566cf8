/*
 * Leaves the command list as it is on this platform.
 */
#include "cli/platform_commands.h"

namespace velmora::cli {

void AddPlatformCommands(std::vector<std::unique_ptr<Command>>&) {}

}  // namespace velmora::cli
