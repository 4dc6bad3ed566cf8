// velmora.exe under Wine, its input around its commands, driven with the mouse as well as the
// keys: the window takes clicks again after Load File refused a file; during an Update run it
// takes none, and a request to close it waits for the run's end; the run's boxes come in order
// and the window is in front again once the last one is closed.
#include <gtest/gtest.h>

#include <ostream>
#include <thread>

#include "image/code_buffer.h"
#include "support/test_image.h"
#include "view/window_layout.h"
#include "wine_window_fixture.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

using support::TestImage;

// Slow blocks: a 4 KiB run lasts about 3 s, time enough for a user to click around in it.
sim::SimOptions SlowChip() {
  sim::SimOptions options;
  options.block_time = 100ms;
  return options;
}

class WineWindowInputTest : public WineWindowTest {
 protected:
  // The window with `image` loaded by clicks, ready for Update.
  std::optional<std::string> WindowWithFile(const Bytes& image) {
    const std::filesystem::path code = work_ / "code.bin";
    TempDir::WriteTo(code, image);
    std::optional<std::string> main = LaunchWindow();
    if (!main) return std::nullopt;
    LoadFileByClicks(*main, code);
    return main;
  }

  // A slow chip, the window with `image` loaded by clicks, and a click on Update; returns once
  // the run is under way, with the window's id in `main`.
  void StartSlowRun(const Bytes& image, std::string& main) {
    StartChip(SlowChip());
    const std::optional<std::string> window = WindowWithFile(image);
    ASSERT_TRUE(window);
    main = *window;
    ASSERT_NO_FATAL_FAILURE(ClickControl(main, kUpdateId));
    ASSERT_TRUE(RunUnderWay()) << "a click on Update started no run";
  }

  // Waits until the chip has heard the run's blocks begin: the run is under way.
  bool RunUnderWay() {
    const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
    while (chip_->CurrentRun().transcript.size() < 300) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  // The window has the keyboard focus: Wine gave it to the window it activated.
  void ExpectInFront(const std::string& main) {
    bool in_front = false;
    for (int i = 0; i < 50 && !in_front; ++i) {
      in_front = desktop_->FocusedWindow() == main;
      if (!in_front) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(in_front) << "another window is active: "
                          << desktop_->FocusedWindow().value_or("none");
  }
};

// A code file that Load File refuses with a box: "*** Error: Hex_to_Bin failed !" for a HEX
// file that is none, "Code file is too large !" for a binary file beyond the code buffer.
struct RefusedFile {
  const char* case_name;
  const char* name;
  Bytes bytes;

  // gtest names the case by this in its messages, not by its bytes.
  friend void PrintTo(const RefusedFile& file, std::ostream* os) { *os << file.name; }
};

class WineRefusedFileTest : public WineWindowInputTest,
                            public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(WineRefusedFileTest, LeavesTheWindowTakingClicks) {
  StartChip();
  const Bytes image = TestImage(1024);
  TempDir::WriteTo(work_ / GetParam().name, GetParam().bytes);
  const std::optional<std::string> main = LaunchWindow();
  ASSERT_TRUE(main);

  // 1. The refused file: its box, closed.
  ASSERT_NO_FATAL_FAILURE(LoadFileByClicks(*main, work_ / GetParam().name));
  const std::optional<std::string> refused = desktop_->WaitForWindow(kErrorTitle, kBoxTimeout);
  ASSERT_TRUE(refused) << "the refused file brought no ERROR box";
  ASSERT_NO_FATAL_FAILURE(CloseBox(*refused));

  // 2. The window takes clicks again: Load File opens its dialog, Update then runs.
  TempDir::WriteTo(work_ / "code.bin", image);
  ASSERT_NO_FATAL_FAILURE(LoadFileByClicks(*main, work_ / "code.bin"));
  ASSERT_NO_FATAL_FAILURE(ClickControl(*main, kUpdateId));
  const std::optional<std::string> pass = desktop_->WaitForWindow(kResultTitle, kRunTimeout);
  ASSERT_TRUE(pass) << "a click on Update started no run";
  EXPECT_EQ(desktop_->Title(*pass), "PASS");
  ASSERT_NO_FATAL_FAILURE(CloseBox(*pass));

  const std::optional<sim::RunReport> run = ChipRun();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->end, sim::RunEnd::kFinished) << sim::RunEndName(run->end);
  EXPECT_EQ(run->image, image);
}

INSTANTIATE_TEST_SUITE_P(Files, WineRefusedFileTest,
                         ::testing::Values(RefusedFile{"NoIntelHex", "bad.hex",
                                                       Bytes{'n', 'o', 't', ' ', 'h', 'e', 'x'}},
                                           RefusedFile{"BeyondTheCodeBuffer", "big.bin",
                                                       Bytes(kCodeBufferSize + 1, 0x5A)}),
                         [](const ::testing::TestParamInfo<RefusedFile>& info) {
                           return info.param.case_name;
                         });

TEST_F(WineWindowInputTest, ClicksDuringARunStartNoSecondRun) {
  const Bytes image = TestImage(4096);
  std::string main;
  ASSERT_NO_FATAL_FAILURE(StartSlowRun(image, main));
  // Two more clicks on Update, one on Load File, all while the blocks go.
  ASSERT_NO_FATAL_FAILURE(ClickControl(main, kUpdateId));
  ASSERT_NO_FATAL_FAILURE(ClickControl(main, kUpdateId));
  ASSERT_NO_FATAL_FAILURE(ClickControl(main, kLoadFileId));

  const std::optional<std::string> pass = desktop_->WaitForWindow(kResultTitle, kRunTimeout);
  ASSERT_TRUE(pass) << "the update ended in no box";
  EXPECT_EQ(desktop_->Title(*pass), "PASS");
  EXPECT_TRUE(desktop_->Windows(kOpenTitle).empty()) << "a click during the run opened a dialog";
  ASSERT_NO_FATAL_FAILURE(CloseBox(*pass));
  // The window is in front again, and nothing was queued: no second run, no box, no dialog.
  ExpectInFront(main);
  const std::optional<sim::RunReport> run = ChipRun();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->end, sim::RunEnd::kFinished) << sim::RunEndName(run->end);
  EXPECT_EQ(run->image, image);
  EXPECT_FALSE(chip_->WaitForRunEnd(2s)) << "a second run reached the chip";
  EXPECT_TRUE(chip_->CurrentRun().transcript.empty()) << "a second run reached the chip";
  EXPECT_TRUE(desktop_->Windows(kResultTitle).empty());
  EXPECT_TRUE(desktop_->Windows(kOpenTitle).empty());
}

TEST_F(WineWindowInputTest, CloseDuringARunEndsTheWindowAfterTheRun) {
  const Bytes image = TestImage(4096);
  std::string main;
  ASSERT_NO_FATAL_FAILURE(StartSlowRun(image, main));
  // Escape asks the window to close, as Exit and the close button do.
  ASSERT_NO_FATAL_FAILURE(KeysTo(main, {"Escape"}));

  // The run goes on to its box, the window behind it, and the window ends once it is closed.
  const std::optional<std::string> pass = desktop_->WaitForWindow(kResultTitle, kRunTimeout);
  ASSERT_TRUE(pass) << "the update ended in no box";
  EXPECT_EQ(desktop_->Title(*pass), "PASS");
  EXPECT_FALSE(desktop_->Windows(kMainTitle).empty()) << "the window ended before its run";
  ASSERT_NO_FATAL_FAILURE(CloseBox(*pass));
  EXPECT_TRUE(desktop_->WaitUntilWindowGone(main, kBoxTimeout)) << "the close was forgotten";
  const std::optional<sim::RunReport> run = ChipRun();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->end, sim::RunEnd::kFinished) << sim::RunEndName(run->end);
  EXPECT_EQ(run->image, image);
}

TEST_F(WineWindowInputTest, FailedRunShowsTheSpecificBoxThenTheGeneralOne) {
  sim::SimOptions options;
  options.faults.erase_bad_status = true;
  StartChip(options);
  const std::optional<std::string> main = WindowWithFile(TestImage(1024));
  ASSERT_TRUE(main);

  ASSERT_NO_FATAL_FAILURE(ClickControl(*main, kUpdateId));
  // "Erase error !" first, then "Program error, please try again !": a box is as wide as its
  // text, so the first is the narrower.
  const std::optional<std::string> specific = desktop_->WaitForWindow(kErrorTitle, kRunTimeout);
  ASSERT_TRUE(specific) << "the failed run brought no ERROR box";
  const std::optional<XDesktop::Size> specific_size = desktop_->WindowSize(*specific);
  ASSERT_NO_FATAL_FAILURE(CloseBox(*specific));
  const std::optional<std::string> general =
      desktop_->WaitForAnotherWindow(kErrorTitle, *specific, kBoxTimeout);
  ASSERT_TRUE(general) << "no second ERROR box";
  const std::optional<XDesktop::Size> general_size = desktop_->WindowSize(*general);
  ASSERT_TRUE(specific_size && general_size);
  EXPECT_LT(specific_size->width, general_size->width);
  ASSERT_NO_FATAL_FAILURE(CloseBox(*general));
  EXPECT_TRUE(desktop_->Windows(kResultTitle).empty());

  // The window is in front and takes clicks again.
  ExpectInFront(*main);
  ASSERT_NO_FATAL_FAILURE(ClickControl(*main, kLoadFileId));
  const std::optional<std::string> open = desktop_->WaitForWindow(kOpenTitle, kBoxTimeout);
  ASSERT_TRUE(open) << "after the failed run a click on Load File opened nothing";
  ASSERT_NO_FATAL_FAILURE(KeysTo(*open, {"Escape"}));
  EXPECT_TRUE(desktop_->WaitUntilWindowGone(*open, kBoxTimeout));
  // The chip heard the run up to its refused erase, and no block; the window keeps the port.
  const sim::RunReport run = chip_->CurrentRun();
  EXPECT_FALSE(run.transcript.empty());
  EXPECT_TRUE(run.image.empty());
}

}  // namespace
}  // namespace velmora::testing
