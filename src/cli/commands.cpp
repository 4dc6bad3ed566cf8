#include "cli/command.h"
#include "cli/info_command.h"
#include "cli/parts_command.h"

namespace velmora::cli {

std::vector<std::unique_ptr<Command>> MakeCommands() {
  std::vector<std::unique_ptr<Command>> commands;
  commands.push_back(std::make_unique<InfoCommand>());
  commands.push_back(std::make_unique<PartsCommand>());
  return commands;
}

}  // namespace velmora::cli
