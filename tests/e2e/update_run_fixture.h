#pragma once

// A whole programming run as a user makes it: the boot-loader simulator pinned as COM1 in a
// temporary settings folder, the window's logic over a fake view, real files.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "app/isp_dlg.h"
#include "run_transcript.h"
#include "sim/simulator.h"
#include "support/fake_view.h"
#include "support/temp_dir.h"

namespace velmora::testing {

class UpdateRunTest : public ::testing::Test {
 protected:
  ~UpdateRunTest() override;

  // The chip first (its link must exist when the window probes the ports), then the window.
  void StartChip(sim::SimOptions options = {});
  void StartWindow();
  // Load File with a file of these bytes.
  void LoadFile(const std::vector<std::uint8_t>& bytes, const std::string& name = "code.bin");
  void SelectPart(std::string_view name);
  // Loads `image`, selects `part` and updates: the run must pass and program `image`. The run
  // the chip saw.
  sim::RunReport PassingRun(const std::vector<std::uint8_t>& image, std::string_view part);
  // The run the chip saw; fails the test when none ended in time.
  sim::RunReport ChipRun(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  TempDir dir_;
  FakeView view_;
  std::unique_ptr<sim::Simulator> chip_;
  std::unique_ptr<CIspDlg> dlg_;
};

}  // namespace velmora::testing
