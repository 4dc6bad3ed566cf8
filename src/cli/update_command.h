#pragma once

#include <optional>
#include <string>

#include "cli/command.h"
#include "isp/stop_request.h"

namespace velmora::cli {

// velmora-cli update [--part NAME] [--port COMn] [--format auto|hex|bin] [--trace FILE] FILE:
// the window's start-up and its Update run, with the settings files of the current folder.
class UpdateCommand : public Command {
 public:
  // The run ends early, the orderly way, once `stop` is requested.
  explicit UpdateCommand(const StopRequest& stop) : stop_(stop) {}
  CLI::App* Register(CLI::App& app) override;
  [[nodiscard]] int Run() override;

 private:
  std::optional<std::string> part_, port_, trace_;
  std::string format_ = "auto";
  std::string file_;
  const StopRequest& stop_;
};

}  // namespace velmora::cli
