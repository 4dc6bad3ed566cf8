// velmora.exe /production under Wine on an Xvfb display of its own, two simulated chips as COM1
// and COM2: a round started with Space ends in two green tiles, a round started with a click
// on Start in a green tile and a red one where the second chip refused its erase; the records
// hold the four chips, and the window keeps its settings when it is closed. A code file that
// cannot be read is refused with a box, after which the window still starts a round; clicks on
// Start during a round are dropped, and a close during it asks once, then stops the chips.
#include <gtest/gtest.h>

#include "app/production/production_settings.h"
#include "app/production/tile_look.h"
#include "colour_patches.h"
#include "view/production_layout.h"
#include "wine_window_fixture.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// A tile's state area at the template's size is some 200 x 100 pixels; letters are far smaller.
constexpr int kMinTileArea = 4000;

class WineProductionWindow : public WineWindowTest {
 protected:
  WineProductionWindow() { ports_.push_back(kSecondChipPort); }

  // The tiles of `state`'s colour on the screen now, left to right; waits up to `timeout` for
  // `count` of them, as the round's last events may still be on their way to the window.
  std::vector<ColourPatch> TilesOf(TileState state, std::size_t count,
                                   std::chrono::milliseconds timeout) {
    const std::filesystem::path shot = dir_.path() / "screen.png";
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::vector<ColourPatch> patches;
    do {
      if (!desktop_->Screenshot(shot)) continue;
      patches = ColourPatches(shot, LookOf(state).background, kMinTileArea).value_or(patches);
      if (patches.size() == count) break;
      std::this_thread::sleep_for(200ms);
    } while (std::chrono::steady_clock::now() < until);
    return patches;
  }

  // code.bin, and a panel of both sockets that programs `code_file`.
  void WritePanel(const std::string& code_file) {
    image_.resize(1000);
    for (std::size_t i = 0; i < image_.size(); ++i)
      image_[i] = static_cast<std::uint8_t>(i * 7 + 3);
    TempDir::WriteTo(work_ / "code.bin", image_);
    settings_.code_file = code_file;
    settings_.part = "KX101";
    settings_.sockets = {"COM1", "COM2"};
    settings_.sound = false;
    const std::string text = FormatProductionSettings(settings_);
    TempDir::WriteTo(work_ / "Production.ini", Bytes(text.begin(), text.end()));
  }

  std::size_t RecordLines() {
    const Bytes records = ReadFileBytes(work_ / "velmora-production.jsonl");
    return static_cast<std::size_t>(std::count(records.begin(), records.end(), '\n'));
  }

  using Bytes = std::vector<std::uint8_t>;
  Bytes image_;
  ProductionSettings settings_;
};

TEST_F(WineProductionWindow, RoundsFromSpaceAndFromAClickEndInTheirTiles) {
  StartChip();
  sim::SimOptions failing;
  failing.run_faults.push_back({2, {}});
  failing.run_faults.back().faults.erase_bad_status = true;
  StartSecondChip(failing);
  WritePanel("code.bin");

  // 1. The window, its panel as the settings left it; Space starts the first round.
  const std::optional<std::string> window = LaunchWindow({"/production"}, kProductionTitle);
  ASSERT_TRUE(window);
  ASSERT_NO_FATAL_FAILURE(KeysTo(*window, {"space"}));
  for (sim::Simulator* chip : {chip_.get(), second_.get()}) {
    const std::optional<sim::RunReport> run = chip->WaitForRunEnd(kRunTimeout);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->end, sim::RunEnd::kFinished) << sim::RunEndName(run->end);
    EXPECT_EQ(run->image, image_);
  }
  EXPECT_EQ(TilesOf(TileState::kPass, 2, 10s).size(), 2u) << "two green tiles";

  // 2. A click on Start: the second chip refuses its erase, so its tile (the right one) is red.
  ASSERT_NO_FATAL_FAILURE(
      ClickControl(*window, kProductionWindow, kProductionWindowControls, kProductionStartId));
  ASSERT_TRUE(chip_->WaitForRunEnd(kRunTimeout));
  ASSERT_TRUE(second_->WaitForRunEnd(kRunTimeout));
  const std::vector<ColourPatch> red = TilesOf(TileState::kFail, 1, 10s);
  const std::vector<ColourPatch> green = TilesOf(TileState::kPass, 1, 2s);
  EXPECT_TRUE(desktop_->Screenshot(VELMORA_SCREENSHOT_DIR "/production-wine.png"));
  ASSERT_EQ(red.size(), 1u) << "one red tile";
  ASSERT_EQ(green.size(), 1u) << "one green tile";
  EXPECT_GT(red[0].x, green[0].x) << "COM2's tile is the right one";
  EXPECT_EQ(RecordLines(), 4u);

  // 3. Closed between rounds, the window keeps its settings (and its size) and goes.
  ASSERT_NO_FATAL_FAILURE(KeysTo(*window, {"alt+F4"}));
  EXPECT_TRUE(desktop_->WaitUntilWindowGone(*window, kBoxTimeout));
  const Bytes saved = ReadFileBytes(work_ / "Production.ini");
  const ProductionSettings kept = ParseProductionSettings(std::string(saved.begin(), saved.end()));
  EXPECT_EQ(kept.sockets, settings_.sockets);
  EXPECT_GT(kept.width, 0);
}

TEST_F(WineProductionWindow, ARefusedFileAClickDuringARoundAndACloseDuringIt) {
  // Chips that take about a second a block: a round lasts long enough to click into.
  sim::SimOptions slow;
  slow.block_time = 1s;
  StartChip(slow);
  StartSecondChip(slow);
  WritePanel("later.bin");

  // 1. Start clicked with a code file that is not there: a box says so, and the window lives.
  const std::optional<std::string> window = LaunchWindow({"/production"}, kProductionTitle);
  ASSERT_TRUE(window);
  ASSERT_NO_FATAL_FAILURE(
      ClickControl(*window, kProductionWindow, kProductionWindowControls, kProductionStartId));
  const std::optional<std::string> box = desktop_->WaitForWindow(kProductionBoxTitle, kBoxTimeout);
  ASSERT_TRUE(box) << "the refused file showed no box";
  ASSERT_NO_FATAL_FAILURE(CloseBox(*box));

  // 2. The file there now, a click starts the round; clicks during it are dropped.
  TempDir::WriteTo(work_ / "later.bin", image_);
  ASSERT_NO_FATAL_FAILURE(
      ClickControl(*window, kProductionWindow, kProductionWindowControls, kProductionStartId));
  ASSERT_TRUE(TilesOf(TileState::kWorking, 2, 15s).size() == 2u) << "the round did not start";
  ASSERT_NO_FATAL_FAILURE(
      ClickControl(*window, kProductionWindow, kProductionWindowControls, kProductionStartId));
  ASSERT_NO_FATAL_FAILURE(KeysTo(*window, {"space"}));

  // 3. A close during the round asks once; yes stops the chips, and the window goes.
  ASSERT_NO_FATAL_FAILURE(KeysTo(*window, {"alt+F4"}));
  const std::optional<std::string> question =
      desktop_->WaitForWindow(kProductionBoxTitle, kBoxTimeout);
  ASSERT_TRUE(question) << "the close asked nothing";
  ASSERT_NO_FATAL_FAILURE(CloseBox(*question));  // Return: yes
  EXPECT_TRUE(desktop_->WaitUntilWindowGone(*window, kRunTimeout));
  for (sim::Simulator* chip : {chip_.get(), second_.get()}) {
    const std::optional<sim::RunReport> run = chip->WaitForRunEnd(kRunTimeout);
    ASSERT_TRUE(run);
    EXPECT_NE(run->end, sim::RunEnd::kFinished) << "the chip was not stopped";
    EXPECT_FALSE(chip->WaitForRunEnd(1s)) << "a dropped press started another run";
  }
  const Bytes records = ReadFileBytes(work_ / "velmora-production.jsonl");
  const std::string text(records.begin(), records.end());
  EXPECT_EQ(RecordLines(), 2u) << text;
  EXPECT_EQ(text.find(R"("result":"pass")"), std::string::npos) << text;
}

// The main window's window menu opens the production window over it (its item next to last,
// before About); the main window takes input again once the production window has closed.
TEST_F(WineProductionWindow, OpensFromTheMainWindowsMenu) {
  const std::optional<std::string> main = LaunchWindow();
  ASSERT_TRUE(main);
  ASSERT_NO_FATAL_FAILURE(KeysTo(*main, {"alt+space", "Up", "Up", "Return"}));
  const std::optional<std::string> production =
      desktop_->WaitForWindow(kProductionTitle, kBoxTimeout);
  ASSERT_TRUE(production) << "the window menu opened no production window";
  ASSERT_NO_FATAL_FAILURE(KeysTo(*production, {"Escape"}));
  ASSERT_TRUE(desktop_->WaitUntilWindowGone(*production, kBoxTimeout));
  // The main window answers again: its About box opens.
  ASSERT_NO_FATAL_FAILURE(KeysTo(*main, {"alt+space", "Up", "Return"}));
  EXPECT_TRUE(desktop_->WaitForWindow(kAboutTitle, kBoxTimeout)) << "the main window stayed dead";
  EXPECT_TRUE(std::filesystem::exists(work_ / "Production.ini"));
}

}  // namespace
}  // namespace velmora::testing
