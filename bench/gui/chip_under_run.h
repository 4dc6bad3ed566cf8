#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/run_report.h"
#include "sim/simulator.h"
#include "timed_update.h"

namespace velmora::bench {

// One run's chip as a user's machine would have it: a fresh settings folder holding the code
// file, and the simulator linked as its ports/COM1 before any front end starts, so that the
// start-up probe finds it. The simulator's thread wakes with the fine timer: its lateness in
// answering is none of the front end's.
class ChipUnderRun {
 public:
  ChipUnderRun(const sim::SimOptions& options, std::vector<std::uint8_t> image);

  // Writes the code file and starts the simulator; false with the reason in `error`.
  [[nodiscard]] bool Start(std::string& error);

  [[nodiscard]] const std::filesystem::path& Folder() const { return folder_.path(); }
  [[nodiscard]] const std::filesystem::path& CodeFile() const { return file_; }

  // The run as the chip saw it, once it has ended. None, with the reason in `error`, unless it
  // finished and the chip holds exactly the file's bytes.
  [[nodiscard]] std::optional<sim::RunReport> Collect(std::string& error);

 private:
  // Declared in this order so that the simulator goes (removing its link) before the folder.
  ScratchFolder folder_;
  std::filesystem::path file_;
  std::vector<std::uint8_t> image_;
  sim::SimOptions options_;
  std::unique_ptr<sim::Simulator> chip_;
};

}  // namespace velmora::bench
