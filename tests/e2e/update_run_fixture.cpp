#include "update_run_fixture.h"

#include "isp/part_catalogue.h"

namespace velmora::testing {

UpdateRunTest::~UpdateRunTest() {
  dlg_.reset();  // closes a port left open before the chip goes
  if (chip_) chip_->Stop();
}

void UpdateRunTest::StartChip(sim::SimOptions options) {
  options.link = dir_.path() / "ports" / "COM1";
  chip_ = std::make_unique<sim::Simulator>(options);
  std::string error;
  ASSERT_TRUE(chip_->Start(error)) << error;
}

void UpdateRunTest::StartWindow() {
  // An empty device table: only the ports/ entries of the test folder exist.
  dlg_ = std::make_unique<CIspDlg>(view_, Environment{dir_.path(), {}});
  dlg_->OnInitDialog();
}

void UpdateRunTest::LoadFile(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  view_.next_file_choice = dir_.Write(name, bytes).string();
  dlg_->OnLoadFile();
}

void UpdateRunTest::SelectPart(std::string_view name) {
  const std::optional<std::size_t> row = FindPart(name);
  ASSERT_TRUE(row) << name;
  view_.part_selection = static_cast<int>(*row);
}

sim::RunReport UpdateRunTest::PassingRun(const std::vector<std::uint8_t>& image,
                                         std::string_view part) {
  LoadFile(image);
  SelectPart(part);
  EXPECT_EQ(dlg_->OnUpdate(), UpdateOutcome::kPassed);
  sim::RunReport run = ChipRun();
  EXPECT_EQ(run.image, image);
  return run;
}

sim::RunReport UpdateRunTest::ChipRun(std::chrono::milliseconds timeout) {
  std::optional<sim::RunReport> run = chip_->WaitForRunEnd(timeout);
  if (!run) {
    ADD_FAILURE() << "the chip saw no run end";
    return {};
  }
  return *run;
}

}  // namespace velmora::testing
