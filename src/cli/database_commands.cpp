/*
 * Adds the report command to the end of the caller's list.
 */
#include "cli/database_commands.h"

#include "cli/report_command.h"

namespace velmora::cli {

void AddDatabaseCommands(std::vector<std::unique_ptr<Command>>& commands) {
  commands.push_back(std::make_unique<ReportCommand>());
}

}  // namespace velmora::cli
