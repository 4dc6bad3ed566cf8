#include "cli/command.h"
#include "cli/info_command.h"
#include "cli/parts_command.h"
#include "cli/ports_command.h"
#include "cli/update_command.h"

namespace velmora::cli {

std::vector<std::unique_ptr<Command>> MakeCommands(const StopRequest& stop) {
  std::vector<std::unique_ptr<Command>> commands;
  commands.push_back(std::make_unique<InfoCommand>());
  commands.push_back(std::make_unique<PartsCommand>());
  commands.push_back(std::make_unique<PortsCommand>());
  commands.push_back(std::make_unique<UpdateCommand>(stop));
  return commands;
}

}  // namespace velmora::cli
