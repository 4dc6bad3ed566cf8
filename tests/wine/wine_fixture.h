#pragma once

// Every Wine case: a fresh folder, the machine's serial devices out of Wine's sight, a prefix
// copied from the template, the simulated chip as COM1, and one program of the Windows build.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/simulator.h"
#include "support/temp_dir.h"
#include "wine_session.h"

namespace velmora::testing {

class WineTest : public ::testing::Test {
 protected:
  // Skips the case when `program` (kCliProgram, kWindowProgram) was not built. Otherwise enters
  // the private /dev, makes the prefix template if needed and opens this case's Wine, whose
  // windows go to X display `display` ("" for none).
  // `ports` maps more COM names than COM1.
  void PrepareWine(std::string_view program, const std::string& display = "",
                   std::span<const PortMapping> ports = {});
  // The simulated chip, as COM1 of the prefix.
  void StartChip(sim::SimOptions options = {});
  // A second simulated chip, as COM2 of a prefix prepared with kSecondChipPort.
  void StartSecondChip(sim::SimOptions options = {});
  // The chip's next run that ended; fails the test when none ended within `timeout`.
  std::optional<sim::RunReport> ChipRun(
      std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // A simulated chip behind `link` (in the private /dev), as `chip`.
  void StartChipAt(std::string_view link, sim::SimOptions options,
                   std::unique_ptr<sim::Simulator>& chip);
  // Wine first, which holds the ports, then the chips.
  void TearDown() override;

  TempDir dir_;
  const std::filesystem::path work_ = dir_.path() / "work";  // working and settings folder
  std::filesystem::path program_;                            // the Windows program under test
  std::unique_ptr<sim::Simulator> chip_;
  std::unique_ptr<sim::Simulator> second_;
  std::unique_ptr<WineSession> wine_;

  // COM2 of the second chip, for PrepareWine.
  static constexpr std::string_view kSecondChipLinkPath = "/dev/velmora/COM2";
  static inline const PortMapping kSecondChipPort{"COM2", std::string(kSecondChipLinkPath)};
};

}  // namespace velmora::testing
