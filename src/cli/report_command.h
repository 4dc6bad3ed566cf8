#pragma once

#include <optional>
#include <string>

#include "cli/command.h"

namespace velmora::cli {

// velmora-cli report [--db DB] [--job NAME] [--since TIME] [--chips]
//                    [--format table|csv|json]
// What the production records say, per job and port: chips, passed, failed, no chip, yield,
// failures by step, first and last time, the numbers used; each range's void numbers; --chips
// lists every chip. Exits 1, saying so on the error output too, when a number of a range went
// to more than one passed chip.
class ReportCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override;
  [[nodiscard]] int Run() override;

 private:
  std::optional<std::string> db_;
  std::optional<std::string> job_;
  std::optional<std::string> since_;
  bool chips_ = false;
  std::string format_ = "table";
};

}  // namespace velmora::cli
