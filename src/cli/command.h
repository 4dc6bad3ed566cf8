#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <vector>

#include "isp/stop_request.h"

namespace velmora::cli {

// One subcommand of velmora-cli: it declares its options on the parser, and runs when the
// user named it.
class Command {
 public:
  virtual ~Command() = default;
  // Adds the subcommand and its options to `app`; returns the subcommand's parser.
  virtual CLI::App* Register(CLI::App& app) = 0;
  // Runs after a successful parse; returns the exit code.
  [[nodiscard]] virtual int Run() = 0;
};

// Every subcommand, in the order that --help lists them. A command that talks to a chip ends
// its run early once `stop` is requested; the others are short and run to their end.
[[nodiscard]] std::vector<std::unique_ptr<Command>> MakeCommands(const StopRequest& stop);

}  // namespace velmora::cli
