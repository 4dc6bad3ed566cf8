#pragma once

#include "cli/command.h"
#include "cli/ports_learn.h"

namespace velmora::cli {

// velmora-cli ports: the ports that start-up would list, in order, each with the device it
// maps to, then the ports that other processes hold, each with its holders. The settings
// folder is the working directory, so its ports/ entries count.
// velmora-cli ports learn pins each socket of a fixture to the adapter plugged in for it.
class PortsCommand : public Command {
 public:
  explicit PortsCommand(const StopRequest& stop) : stop_(stop) {}
  CLI::App* Register(CLI::App& app) override;
  [[nodiscard]] int Run() override;

 private:
  const StopRequest& stop_;
  CLI::App* learn_ = nullptr;
  LearnOptions learn_options_;
};

}  // namespace velmora::cli
