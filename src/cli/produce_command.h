#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/interrupts.h"
#include "cli/produce_options.h"

namespace velmora::cli {

// velmora-cli produce [--part NAME] --port COMn [--port COMm ...] [--rounds N]
//                     [--next enter|auto=SECONDS] [--detect-seconds S] [--db DB] [--log FILE]
//                     [--job NAME --serial-at ADDR (--serial-format FMT --serial-start N
//                      [--serial-step K] [--serial-end M] | --serial-list FILE)]
//                     [--format auto|hex|bin] FILE
// velmora-cli produce --job-file FILE.vjob [--port COMn ...] [--rounds N] [--next ...]
// A production job: the image on every socket at once, round after round, a record per chip.
// The first interrupt lets the chips in progress finish and starts no new round; the second
// stops them at once.
class ProduceCommand : public Command {
 public:
  explicit ProduceCommand(const Interrupts& interrupts) : interrupts_(interrupts) {}
  CLI::App* Register(CLI::App& app) override;
  [[nodiscard]] int Run() override;
  [[nodiscard]] const StopRequest& EndingRequest(const Interrupts& interrupts) const override {
    return interrupts.Second();
  }

 private:
  const Interrupts& interrupts_;
  CLI::App* command_ = nullptr;
  ProduceOptions options_;
  std::optional<std::string> job_file_;
};

}  // namespace velmora::cli
