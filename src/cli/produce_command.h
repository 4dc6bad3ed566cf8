#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/production/job_records.h"
#include "cli/command.h"
#include "cli/interrupts.h"

namespace velmora::cli {

// velmora-cli produce [--part NAME] --port COMn [--port COMm ...] [--rounds N]
//                     [--next enter|auto=SECONDS] [--detect-seconds S] [--db DB] [--log FILE]
//                     [--job NAME --serial-at ADDR (--serial-format FMT --serial-start N
//                      [--serial-step K] [--serial-end M] | --serial-list FILE)]
//                     [--format auto|hex|bin] FILE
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
  std::optional<std::string> part_;
  std::vector<std::string> ports_;
  std::optional<unsigned> rounds_;
  std::string next_ = "enter";
  std::optional<double> detect_seconds_;
  RecordChoice record_choice_;
  std::string format_ = "auto";
  std::string file_;
};

}  // namespace velmora::cli
