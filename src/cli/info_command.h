#pragma once

#include <string>

#include "cli/command.h"

namespace velmora::cli {

// velmora-cli info [--format auto|hex|bin] FILE: loads FILE as Load File does and prints its
// full path, code size and checksum.
class InfoCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override;
  [[nodiscard]] int Run() override;

 private:
  std::string format_ = "auto";
  std::string file_;
};

}  // namespace velmora::cli
