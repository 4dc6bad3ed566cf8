// velmora-cli: the programming tool from a terminal.
#include "cli/command.h"
#include "cli/console.h"
#include "cli/exit_codes.h"

int main(int argc, char** argv) {
  using namespace velmora::cli;
  CLI::App app{"Velmora: programs 8051-family microcontrollers through their serial boot loader.",
               "velmora-cli"};
  app.set_version_flag("--version", "velmora-cli " VELMORA_VERSION);
  app.require_subcommand(1);
  app.footer("Run 'velmora-cli COMMAND --help' for the options of one command.");

  auto commands = MakeCommands();
  std::vector<std::pair<CLI::App*, Command*>> parsers;
  for (auto& command : commands)
    parsers.emplace_back(command->Register(app), command.get());

  // File names reach the program as UTF-8 on every platform.
  const Utf8ConsoleScope utf8_console;
  const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments)
    pointers.push_back(argument.c_str());

  try {
    app.parse(static_cast<int>(pointers.size()), pointers.data());
  } catch (const CLI::ParseError& error) {
    // --help and --version print their text and succeed; every other parse error is a usage
    // error.
    const int code = app.exit(error);
    return code == 0 ? kExitOk : kExitUsage;
  }
  for (auto& [parser, command] : parsers) {
    if (parser->parsed()) return command->Run();
  }
  return kExitUsage;
}
