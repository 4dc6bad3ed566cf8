/*
 * Builds the list of subcommands in a fixed order, with the database commands last. The ports and
 * update commands receive only the first request to end, while produce receives the whole
 * Interrupts object and so can tell the first from the second.
 */
#include "cli/command.h"
#include "cli/database_commands.h"
#include "cli/info_command.h"
#include "cli/job_command.h"
#include "cli/parts_command.h"
#include "cli/ports_command.h"
#include "cli/produce_command.h"
#include "cli/update_command.h"

namespace velmora::cli {

std::vector<std::unique_ptr<Command>> MakeCommands(const Interrupts& interrupts) {
  std::vector<std::unique_ptr<Command>> commands;
  commands.push_back(std::make_unique<InfoCommand>());
  commands.push_back(std::make_unique<PartsCommand>());
  commands.push_back(std::make_unique<PortsCommand>(interrupts.First()));
  commands.push_back(std::make_unique<UpdateCommand>(interrupts.First()));
  commands.push_back(std::make_unique<ProduceCommand>(interrupts));
  commands.push_back(std::make_unique<JobCommand>());
  AddDatabaseCommands(commands);
  return commands;
}

}  // namespace velmora::cli
