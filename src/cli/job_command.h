#pragma once

#include <string>

#include "cli/command.h"
#include "cli/produce_options.h"

namespace velmora::cli {

// velmora-cli job save FILE.vjob [--title T] [--note N] [--confirm] [--force]
//                      [the produce options] CODEFILE
// velmora-cli job show FILE.vjob
// A production job in one file that an engineer releases and an operator runs with
// 'velmora-cli produce --job-file': the options of produce and the image itself, so that the
// job cannot drift from the firmware it was saved with.
class JobCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override;
  [[nodiscard]] int Run() override;

 private:
  [[nodiscard]] int Save();
  [[nodiscard]] int Show();

  CLI::App* save_ = nullptr;
  std::string job_file_;
  std::string title_;
  std::string note_;
  bool confirm_ = false;
  bool force_ = false;
  ProduceOptions options_;
};

}  // namespace velmora::cli
