#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <vector>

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

// Every subcommand, in the order that --help lists them.
[[nodiscard]] std::vector<std::unique_ptr<Command>> MakeCommands();

}  // namespace velmora::cli
