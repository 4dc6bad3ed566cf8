// velmora-cli: the programming tool from a terminal.
#include "app/process_signals.h"
#include "cli/command.h"
#include "cli/console.h"
#include "cli/exit_codes.h"

namespace {

using namespace velmora;
using namespace velmora::cli;

// Parses the command line and runs the command it names; gives the command's exit code and the
// command that ran (none after a usage error, --help or --version).
std::pair<int, const Command*> RunCommandLine(
    int argc, char** argv, const std::vector<std::unique_ptr<Command>>& commands) {
  CLI::App app{"Velmora: programs 8051-family microcontrollers through their serial boot loader.",
               "velmora-cli"};
  app.set_version_flag("--version", "velmora-cli " VELMORA_VERSION);
  app.require_subcommand(1);
  app.footer("Run 'velmora-cli COMMAND --help' for the options of one command.");

  std::vector<std::pair<CLI::App*, Command*>> parsers;
  for (const auto& command : commands)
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
    return {code == 0 ? kExitOk : kExitUsage, nullptr};
  }
  for (auto& [parser, command] : parsers) {
    if (parser->parsed()) return {command->Run(), command};
  }
  return {kExitUsage, nullptr};
}

}  // namespace

int main(int argc, char** argv) {
  // First of all, before any thread: Ctrl-C, a closed terminal or a session's end stop a run
  // between two exchanges, the port is given back, and the process ends with the signal's
  // status; a closed output pipe fails writes instead of killing the run.
  ProcessSignals signals;
  IgnoreBrokenPipes();
  Interrupts interrupts;
  signals.SetHandler([&interrupts](int signal) { interrupts.Deliver(signal); });
  const std::vector<std::unique_ptr<Command>> commands = MakeCommands(interrupts);
  const auto [code, ran] = RunCommandLine(argc, argv, commands);
  signals.SetHandler(nullptr);
  return ExitStatus(code, ran != nullptr ? ran->EndingRequest(interrupts) : interrupts.First());
}
