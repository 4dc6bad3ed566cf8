// velmora-cli: the programming tool from a terminal.
#include <iostream>

#include "cli/command.h"
#include "cli/exit_codes.h"

int main(int argc, char** argv) {
  using namespace velmora::cli;
  CLI::App app{"Velmora: programs 8051-family microcontrollers through their serial boot loader.",
               "velmora-cli"};
  app.require_subcommand(1);
  app.footer("Run 'velmora-cli COMMAND --help' for the options of one command.");

  auto commands = MakeCommands();
  std::vector<std::pair<CLI::App*, Command*>> parsers;
  for (auto& command : commands)
    parsers.emplace_back(command->Register(app), command.get());

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help prints its text and succeeds; every other parse error is a usage error.
    const int code = app.exit(error);
    return code == 0 ? kExitOk : kExitUsage;
  }
  for (auto& [parser, command] : parsers) {
    if (parser->parsed()) return command->Run();
  }
  return kExitUsage;
}
