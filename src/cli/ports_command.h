#pragma once

#include "cli/command.h"

namespace velmora::cli {

// velmora-cli ports: the ports that start-up would list, in order, each with the device it
// maps to, then the ports that other processes hold, each with its holders. The settings
// folder is the working directory, so its ports/ entries count.
class PortsCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override;
  [[nodiscard]] int Run() override;
};

}  // namespace velmora::cli
