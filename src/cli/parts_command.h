#pragma once

#include "cli/command.h"

namespace velmora::cli {

// velmora-cli parts: the supported parts in catalogue order, with their size limits.
class PartsCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override;
  [[nodiscard]] int Run() override;
};

}  // namespace velmora::cli
