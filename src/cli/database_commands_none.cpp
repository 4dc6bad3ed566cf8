/*
 * Leaves the caller's list unchanged, so no database command is registered.
 */
#include "cli/database_commands.h"

namespace velmora::cli {

void AddDatabaseCommands(std::vector<std::unique_ptr<Command>>&) {}

}  // namespace velmora::cli
