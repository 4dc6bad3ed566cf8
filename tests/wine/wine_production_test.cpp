// velmora.exe /production under Wine on an Xvfb display of its own, two simulated chips as COM1
// and COM2: a round started with Space ends in two green tiles, a round started with a click
// on Start in a green tile and a red one where the second chip refused its erase; the records
// hold the four chips, and the window keeps its settings when it is closed. A code file that
// cannot be read is refused with a box, after which the window still starts a round; clicks on
// Start during a round are dropped, and a close during it asks once, then stops the chips.
// Numbers typed into the job panel go into the chips' flash, their records, their tiles and the
// history, read off the screen.
#include <gtest/gtest.h>

#include <map>

#include "app/production/production_settings.h"
#include "app/production/tile_look.h"
#include "colour_patches.h"
#include "dialog_point.h"
#include "screen_text.h"
#include "view/production_layout.h"
#include "windows_path.h"
#include "wine_window_fixture.h"

#ifdef VELMORA_WITH_SQLITE
#include "production/store/record_reader.h"
#endif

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

  // code.bin, and a panel of both sockets that programs `code_file` and logs its chips in
  // velmora-production.jsonl.
  void WritePanel(const std::string& code_file) {
    image_.resize(1000);
    for (std::size_t i = 0; i < image_.size(); ++i)
      image_[i] = static_cast<std::uint8_t>(i * 7 + 3);
    TempDir::WriteTo(work_ / "code.bin", image_);
    settings_.code_file = code_file;
    settings_.part = "KX101";
    settings_.sockets = {"COM1", "COM2"};
    settings_.sound = false;
    // Named, so that a build with databases keeps the JSON Lines beside its database too.
    if (settings_.log.empty()) settings_.log = "velmora-production.jsonl";
    const std::string text = FormatProductionSettings(settings_);
    TempDir::WriteTo(work_ / "Production.ini", Bytes(text.begin(), text.end()));
  }

  std::size_t RecordLines() {
    const Bytes records = ReadFileBytes(work_ / "velmora-production.jsonl");
    return static_cast<std::size_t>(std::count(records.begin(), records.end(), '\n'));
  }

  // A click into the panel's field `id`, and `text` typed there.
  void TypeInto(const std::string& window, int id, std::string_view text) {
    ASSERT_NO_FATAL_FAILURE(ClickControl(window, kProductionWindow, kProductionWindowControls, id));
    ASSERT_TRUE(desktop_->Type(text));
  }

  // The text of control `id` on the screen now.
  std::string ControlText(const std::string& window, int id) {
    const std::filesystem::path shot = dir_.path() / "control.png";
    const std::optional<XDesktop::Place> place = desktop_->WindowPlace(window);
    if (!place || !desktop_->Screenshot(shot)) {
      ADD_FAILURE() << "the screen could not be taken";
      return {};
    }
    const std::optional<WindowBox> box =
        ControlBox(kProductionWindow, kProductionWindowControls, id, place->size);
    if (!box) {
      ADD_FAILURE() << "no control " << id << " in the window's table";
      return {};
    }
    std::string error;
    const std::optional<std::string> text = ScreenText(
        shot, {place->x + box->at.x, place->y + box->at.y, box->width, box->height}, false, error);
    EXPECT_TRUE(text) << error;
    return text.value_or("");
  }

  // The passed chips of the job named `job` in the default database, their numbers by port.
  std::map<std::string, std::int64_t> RecordedNumbers(const std::string& job) {
    std::map<std::string, std::int64_t> numbers;
#ifdef VELMORA_WITH_SQLITE
    try {
      const RecordTarget target{RecordTarget::Kind::kSqlite,
                                (work_ / "velmora-production.db").string(), "records"};
      const std::unique_ptr<SqlConnection> connection = ConnectForReading(target);
      for (const StoredJob& stored : ReadJobs(*connection, {job, std::nullopt})) {
        for (const StoredChip& chip : stored.chips) {
          EXPECT_EQ(chip.result, ChipResult::kPass) << chip.port << ": " << chip.error;
          EXPECT_TRUE(chip.serial_number) << chip.port;
          if (chip.serial_number) numbers[chip.port] = *chip.serial_number;
        }
      }
    } catch (const SqlError& failure) {
      ADD_FAILURE() << "the records could not be read: " << failure.what();
    }
#else
    ADD_FAILURE() << "this build reads no SQLite file, so no record of job " << job;
#endif
    return numbers;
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

// The numbering fields filled with the mouse and the keys: each chip gets the next number,
// written into its flash at the field's address and kept in the records, and its tile and its
// row of the history show it; the fields stay in the settings for the next time.
TEST_F(WineProductionWindow, NumbersTypedIntoThePanelReachTheChipsTheRecordsAndTheScreen) {
  StartChip();
  StartSecondChip();
  WritePanel("code.bin");
  const std::optional<std::string> window = LaunchWindow({"/production"}, kProductionTitle);
  ASSERT_TRUE(window);

  // 1. The fields, each clicked and typed into; then a click on Start.
  ASSERT_NO_FATAL_FAILURE(TypeInto(*window, kProductionJobId, "board-a"));
  ASSERT_NO_FATAL_FAILURE(TypeInto(*window, kProductionSerialAtId, "0x3F0"));
  ASSERT_NO_FATAL_FAILURE(TypeInto(*window, kProductionSerialFormatId, "ascii:6"));
  ASSERT_NO_FATAL_FAILURE(TypeInto(*window, kProductionSerialStartId, "4711"));
  ASSERT_NO_FATAL_FAILURE(
      ClickControl(*window, kProductionWindow, kProductionWindowControls, kProductionStartId));

  // 2. The records: the two chips passed with 4711 and 4712, one each, and each chip's flash
  // holds its number at 0x3F0 as six ASCII digits.
  std::map<std::string, const sim::RunReport*> runs;
  std::optional<sim::RunReport> first = chip_->WaitForRunEnd(kRunTimeout);
  std::optional<sim::RunReport> second = second_->WaitForRunEnd(kRunTimeout);
  ASSERT_TRUE(first && second) << "a chip was not programmed";
  runs["COM1"] = &*first;
  runs["COM2"] = &*second;
  ASSERT_EQ(TilesOf(TileState::kPass, 2, 10s).size(), 2u) << "two green tiles";
  const std::map<std::string, std::int64_t> numbers = RecordedNumbers("board-a");
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_NE(numbers.at("COM1"), numbers.at("COM2"));
  for (const auto& [port, number] : numbers) {
    SCOPED_TRACE(port);
    EXPECT_TRUE(number == 4711 || number == 4712) << number;
    const Bytes& flash = runs.at(port)->image;
    ASSERT_GE(flash.size(), 0x3F0u + 6);
    const std::string written(flash.begin() + 0x3F0, flash.begin() + 0x3F0 + 6);
    EXPECT_EQ(written, "00" + std::to_string(number));
  }

  // 3. The screen: each tile (COM1's on the left) says its chip's number, and so does the
  // chip's row of the history.
  const std::filesystem::path shot = dir_.path() / "numbers.png";
  ASSERT_TRUE(desktop_->Screenshot(shot));
  const std::vector<ColourPatch> tiles = TilesOf(TileState::kPass, 2, 2s);
  ASSERT_EQ(tiles.size(), 2u);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const std::string port = i == 0 ? "COM1" : "COM2";
    std::string error;
    const std::optional<std::string> said =
        ScreenText(shot, {tiles[i].x, tiles[i].y, tiles[i].width, tiles[i].height}, true, error);
    ASSERT_TRUE(said) << error;
    EXPECT_NE(WithoutSpaces(*said).find("No." + std::to_string(numbers.at(port))),
              std::string::npos)
        << port << "'s tile reads: " << *said;
  }
  const std::string history = ControlText(*window, kProductionHistoryId);
  for (const auto& [port, number] : numbers) {
    EXPECT_NE(WithoutSpaces(history).find(port + std::to_string(number)), std::string::npos)
        << "the history reads: " << history;
  }
  EXPECT_TRUE(desktop_->Screenshot(*window, VELMORA_SCREENSHOT_DIR "/production-numbers-wine.png"));

  // 4. Closed, the window keeps the numbering fields as they were typed.
  ASSERT_NO_FATAL_FAILURE(KeysTo(*window, {"alt+F4"}));
  EXPECT_TRUE(desktop_->WaitUntilWindowGone(*window, kBoxTimeout));
  const Bytes saved = ReadFileBytes(work_ / "Production.ini");
  const ProductionSettings kept = ParseProductionSettings(std::string(saved.begin(), saved.end()));
  EXPECT_EQ(kept.job, "board-a");
  EXPECT_EQ(kept.serial_at, "0x3F0");
  EXPECT_EQ(kept.serial_format, "ascii:6");
  EXPECT_EQ(kept.serial_start, "4711");
  EXPECT_EQ(kept.serial_step, "");
}

// Every numbering setting comes back as the window found it, the number list as Choose and
// the open-file dialog gave it; once Lock settings is checked, a click into a field and keys
// change nothing.
TEST_F(WineProductionWindow, ThePanelKeepsItsNumberingAndLockSettingsFixesIt) {
  settings_.job = "board-b";
  settings_.serial_at = "0x7FF0";
  settings_.serial_format = "u32le";
  settings_.serial_start = "100";
  settings_.serial_step = "3";
  settings_.serial_end = "999";
  settings_.db = "sqlite:records.db";
  settings_.log = "records.jsonl";
  WritePanel("code.bin");
  TempDir::WriteTo(work_ / "macs.txt", Bytes{'0', '0', '1', 'A', '\n'});
  const std::optional<std::string> window = LaunchWindow({"/production"}, kProductionTitle);
  ASSERT_TRUE(window);

  // 1. Choose, and the list's file typed into the open-file dialog.
  ASSERT_NO_FATAL_FAILURE(
      ClickControl(*window, kProductionWindow, kProductionWindowControls, kProductionChooseListId));
  const std::optional<std::string> open = desktop_->WaitForWindow(kOpenTitle, kBoxTimeout);
  ASSERT_TRUE(open) << "Choose opened no open-file dialog";
  ASSERT_TRUE(desktop_->Focus(*open));
  ASSERT_TRUE(desktop_->Type(WindowsPath(work_ / "macs.txt")));
  ASSERT_TRUE(desktop_->Keys({"Return"}));
  ASSERT_TRUE(desktop_->WaitUntilWindowGone(*open, kBoxTimeout));

  // 2. Locked, the job's name takes no keys.
  ASSERT_NO_FATAL_FAILURE(
      ClickControl(*window, kProductionWindow, kProductionWindowControls, kProductionLockId));
  ASSERT_NO_FATAL_FAILURE(TypeInto(*window, kProductionJobId, "x"));

  // 3. Closed: the settings as they were, with the list and the lock.
  ASSERT_NO_FATAL_FAILURE(KeysTo(*window, {"Escape"}));
  ASSERT_TRUE(desktop_->WaitUntilWindowGone(*window, kBoxTimeout));
  const Bytes saved = ReadFileBytes(work_ / "Production.ini");
  ProductionSettings kept = ParseProductionSettings(std::string(saved.begin(), saved.end()));
  ProductionSettings expected = settings_;
  expected.serial_list = WindowsPath(work_ / "macs.txt");
  expected.locked = true;
  expected.width = kept.width;
  expected.height = kept.height;
  EXPECT_EQ(FormatProductionSettings(kept), FormatProductionSettings(expected));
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
