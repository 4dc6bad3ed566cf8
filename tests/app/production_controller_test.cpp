// The production windows' shared controller over three simulated sockets, with a fake window
// that notes what it is told and the test's own queue as the window's thread. The records'
// file is held locked by another connection: the job begins, and its records end, on a thread
// of their own while the window's thread goes on; a second Start meanwhile is dropped, and a
// close waits for the beginning and goes without a round.
#include "app/production/production_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "chip_fixture.h"
#include "isp/part_catalogue.h"
#include "production/store/record_target.h"
#include "sim/simulator.h"
#include "support/held_records.h"
#include "support/posted_calls.h"
#include "support/temp_dir.h"
#include "support/test_image.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// A production window as the controller sees it: its panel, and what it was told.
class FakeWindow : public ProductionView {
 public:
  explicit FakeWindow(ProductionSettings panel) : panel_(std::move(panel)) {}

  ProductionSettings Panel() const override { return panel_; }
  std::vector<ComPortName> CheckedPorts() const override { return checked; }
  RoundOptions Options() const override { return {}; }
  void ShowStatus(std::string_view text) override { status = text; }
  void ShowTotals(std::string_view text) override { totals = text; }
  void ShowWarning(std::string_view text) override { warnings.emplace_back(text); }
  bool AskStopAndClose() override { return true; }
  void ShowSockets(const std::vector<std::string>& ports) override {
    tiles.assign(ports.size(), TileState::kIdle);
    ++sockets_shown;
  }
  void ShowNewJob(const std::vector<std::string>& ports) override {
    tiles.assign(ports.size(), TileState::kIdle);
    ++jobs_shown;
  }
  void ShowTile(std::size_t socket, TileState state, std::string_view) override {
    tiles.at(socket) = state;
  }
  void ShowTileProgress(std::size_t, std::string_view, int, int) override {}
  void ShowTileCounts(std::size_t, std::string_view) override {}
  void AddHistoryRow(const std::array<std::string, kHistoryColumns>&) override { ++history_rows; }
  void UpdateControls() override {}
  void RefreshProgress(bool) override {}
  void StartNextRoundAfter(double) override {}
  void CancelNextRound() override {}
  void Beep(bool) override {}
  void AfterRoundEnd() override { ++rounds_ended; }
  void AfterJobEnd() override { ++jobs_ended; }
  void CloseNow() override { ++closed; }

  std::vector<ComPortName> checked{MakeComPortName(1), MakeComPortName(2), MakeComPortName(3)};
  std::string status;
  std::string totals;
  std::vector<std::string> warnings;
  std::vector<TileState> tiles;
  int sockets_shown = 0;
  int jobs_shown = 0;
  int history_rows = 0;
  int rounds_ended = 0;
  int jobs_ended = 0;
  int closed = 0;

 private:
  ProductionSettings panel_;
};

class ProductionControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chips_.Start(dir_.path(), std::vector<sim::SimOptions>(3));
    ProductionSettings panel;
    panel.code_file = dir_.Write("code.bin", support::TestImage(2048)).string();
    panel.part = "KX111";
    panel.sockets = {"COM1", "COM2", "COM3"};
    window_ = std::make_unique<FakeWindow>(panel);
    controller_ = std::make_unique<ProductionController>(*window_, Environment{dir_.path(), {}},
                                                         queue_.Poster());
    controller_->Open();
  }

  void TearDown() override {
    // The controller goes once its work has ended, as a window lets it.
    if (controller_ && controller_->Busy()) {
      EXPECT_TRUE(queue_.RunUntil([this] { return !controller_->Busy(); }, 60s));
    }
  }

  [[nodiscard]] std::filesystem::path RecordsFile() const {
    return dir_.path() / std::string(kDefaultRecordFile);
  }
  // True when a call posted now runs on the window's thread (the test's) within seconds.
  [[nodiscard]] bool WindowAnswers() {
    bool ran = false;
    queue_.Poster()([&ran] { ran = true; });
    return queue_.RunUntil([&ran] { return ran; }, 5s);
  }

  testing::TempDir dir_;
  testing::ChipFixture chips_;
  testing::PostedCalls queue_;
  std::unique_ptr<FakeWindow> window_;
  std::unique_ptr<ProductionController> controller_;
};

TEST_F(ProductionControllerTest, AJobBeginsOffTheWindowsThreadAndASecondStartIsDropped) {
  testing::HeldRecords other(RecordsFile());
  controller_->Start();
  EXPECT_TRUE(controller_->Beginning());
  EXPECT_EQ(window_->status, kStartingJob);
  const ProductionController::Controls controls = controller_->ControlsFor(false);
  EXPECT_FALSE(controls.start);
  EXPECT_TRUE(controls.stop);
  EXPECT_FALSE(controls.panel);
  controller_->Start();  // pressed again while the records are locked: dropped
  EXPECT_TRUE(WindowAnswers());
  EXPECT_TRUE(controller_->Beginning()) << "the job did not wait for the locked records";
  EXPECT_EQ(window_->jobs_shown, 0);

  other.Release();
  ASSERT_TRUE(queue_.RunUntil([this] { return window_->rounds_ended == 1; }, 60s));
  EXPECT_EQ(window_->jobs_shown, 1);
  EXPECT_EQ(window_->tiles, std::vector<TileState>(3, TileState::kPass));
  EXPECT_EQ(window_->history_rows, 3);
  EXPECT_TRUE(window_->warnings.empty());
  EXPECT_FALSE(queue_.RunUntil([this] { return window_->rounds_ended > 1; }, 1s))
      << "a dropped press started a round";
  EXPECT_EQ(other.Value("SELECT count(*) FROM jobs"), "1");
  EXPECT_EQ(other.Value("SELECT count(*) FROM chips"), "3");
}

// The job's end is written on the records' thread too: Stop returns at once with the file
// locked, and the job has ended (Start enabled again) once it is written.
TEST_F(ProductionControllerTest, AJobsEndIsWrittenOffTheWindowsThread) {
  controller_->Start();
  ASSERT_TRUE(queue_.RunUntil([this] { return window_->rounds_ended == 1; }, 60s));
  testing::HeldRecords other(RecordsFile());
  controller_->Stop();
  EXPECT_FALSE(controller_->JobActive());
  EXPECT_TRUE(controller_->Busy());
  EXPECT_FALSE(controller_->ControlsFor(false).start);
  EXPECT_TRUE(WindowAnswers());
  EXPECT_EQ(window_->jobs_ended, 0) << "the end was not waiting for the locked records";
  other.Release();
  ASSERT_TRUE(queue_.RunUntil([this] { return window_->jobs_ended == 1; }, 60s));
  EXPECT_TRUE(controller_->ControlsFor(false).start);
  EXPECT_NE(other.Value("SELECT ended FROM jobs"), "NULL");
}

// A close while the job begins waits for it, answering meanwhile; the job then ends in its
// records without a round, and the window is told to go once.
TEST_F(ProductionControllerTest, ACloseWhileTheJobBeginsWaitsForItAndRunsNoRound) {
  testing::HeldRecords other(RecordsFile());
  controller_->Start();
  EXPECT_FALSE(controller_->RequestClose(true));
  EXPECT_FALSE(controller_->RequestClose(true));
  EXPECT_EQ(window_->status, kStartingThenClosing);
  controller_->Start();  // dropped: the window is closing
  EXPECT_TRUE(WindowAnswers());
  EXPECT_EQ(window_->closed, 0);

  other.Release();
  ASSERT_TRUE(queue_.RunUntil([this] { return window_->closed > 0; }, 60s));
  EXPECT_FALSE(queue_.RunUntil([this] { return window_->closed > 1; }, 1s));
  EXPECT_EQ(window_->closed, 1);
  EXPECT_EQ(window_->rounds_ended, 0);
  for (const auto& chip : chips_.Chips())
    EXPECT_FALSE(chip->WaitForRunEnd(100ms)) << "a chip was programmed";
  EXPECT_EQ(other.Value("SELECT count(*) FROM jobs"), "1");
  EXPECT_EQ(other.Value("SELECT count(*) FROM chips"), "0");
  EXPECT_NE(other.Value("SELECT ended FROM jobs"), "NULL");
  EXPECT_FALSE(controller_->Busy());
  // Shown again, the window begins afresh: a close with no job goes at once.
  EXPECT_TRUE(controller_->RequestClose(true));
}

// A job that cannot begin says why in a box, and the window takes the next Start.
TEST_F(ProductionControllerTest, AJobThatCannotBeginSaysWhyAndStartWorksAgain) {
  std::filesystem::remove(dir_.path() / "code.bin");
  controller_->Start();
  ASSERT_TRUE(queue_.RunUntil([this] { return !window_->warnings.empty(); }, 60s));
  EXPECT_EQ(window_->status, window_->warnings.front());
  EXPECT_FALSE(controller_->JobActive());
  EXPECT_TRUE(controller_->ControlsFor(false).start);
  dir_.Write("code.bin", support::TestImage(2048));
  controller_->Start();
  ASSERT_TRUE(queue_.RunUntil([this] { return window_->rounds_ended == 1; }, 60s));
  EXPECT_EQ(window_->tiles, std::vector<TileState>(3, TileState::kPass));
}

// A press during a round is dropped, never queued: by the button, a key or the timer alike,
// since the windows forward all of them to Start.
TEST_F(ProductionControllerTest, AStartDuringARoundIsDropped) {
  controller_->Start();
  ASSERT_TRUE(queue_.RunUntil([this] { return controller_->RoundRunning(); }, 60s));
  EXPECT_FALSE(controller_->ControlsFor(false).start);
  controller_->Start();
  controller_->Start();
  ASSERT_TRUE(queue_.RunUntil([this] { return window_->rounds_ended == 1; }, 60s));
  EXPECT_FALSE(queue_.RunUntil([this] { return controller_->RoundRunning(); }, 1s))
      << "a press during the round started another";
  EXPECT_EQ(window_->history_rows, 3);
  EXPECT_TRUE(controller_->ControlsFor(false).start);
}

// Before a job the window shows a READY tile for each socket checked, as soon as the checks
// change; while a job begins or runs its tiles are the job's.
TEST_F(ProductionControllerTest, CheckedSocketsShowReadyTilesUntilAJobBegins) {
  EXPECT_EQ(window_->sockets_shown, 1);
  EXPECT_EQ(window_->tiles, std::vector<TileState>(3, TileState::kIdle));
  EXPECT_EQ(window_->jobs_shown, 0);

  window_->checked = {MakeComPortName(2), MakeComPortName(4)};
  controller_->SocketsChanged();
  EXPECT_EQ(window_->sockets_shown, 2);
  EXPECT_EQ(window_->tiles.size(), 2u);
  controller_->SocketsChanged();  // nothing new: the tiles stay as they are
  EXPECT_EQ(window_->sockets_shown, 2);

  testing::HeldRecords other(RecordsFile());
  window_->checked = {MakeComPortName(1), MakeComPortName(2), MakeComPortName(3)};
  controller_->Start();
  ASSERT_TRUE(controller_->Beginning());
  window_->checked = {MakeComPortName(1)};
  controller_->SocketsChanged();
  EXPECT_EQ(window_->sockets_shown, 2) << "a job's sockets were replaced while it began";
  other.Release();
  ASSERT_TRUE(queue_.RunUntil([this] { return window_->rounds_ended == 1; }, 60s));
  EXPECT_EQ(window_->tiles, std::vector<TileState>(3, TileState::kPass));
}

}  // namespace
}  // namespace velmora
