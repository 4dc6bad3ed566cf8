#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <vector>

#include "cli/interrupts.h"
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
  // The request that, once made, decides the process's exit status (128 + its signal): the
  // first signal for a command that it stops, the second for one that finishes its work at
  // the first.
  [[nodiscard]] virtual const StopRequest& EndingRequest(const Interrupts& interrupts) const {
    return interrupts.First();
  }
};

// Every subcommand, in the order that --help lists them. A command that talks to a chip ends
// its run early as `interrupts` ask; the others are short and run to their end.
[[nodiscard]] std::vector<std::unique_ptr<Command>> MakeCommands(const Interrupts& interrupts);

}  // namespace velmora::cli
