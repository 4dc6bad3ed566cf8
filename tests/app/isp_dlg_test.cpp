// The main window's start-up, Load File and detection, over a settings folder of the test's own
// with pseudo-terminals pinned as ports.
#include "app/isp_dlg.h"

#include <gtest/gtest.h>

#include <thread>

#include "port_holder.h"
#include "ports_folder.h"
#include "pty_pair.h"
#include "support/fake_view.h"

namespace velmora {
namespace {

using testing::FakeView;
using testing::PortHolder;
using testing::PortsFolder;
using testing::PtyPair;
using testing::ReadFileBytes;

// Takes the characters alone, without a terminating zero, so a file's content can be compared to
// the byte.
std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// One settings folder, three ptys and one view serve all the starts of a test. dlg_ is declared
// last and therefore destroyed first, before the view, the folder and the ptys it works with.
class StartUpTest : public ::testing::Test {
 protected:
  // Pins ptys as COM1, COM3 and COM12.
  void PinPorts() {
    // The index pairs the two arrays: ptys_[0] becomes COM1, ptys_[1] COM3 and ptys_[2] COM12.
    for (std::size_t i = 0; i < 3; ++i)
      folder_.Link(kPorts[i], ptys_[i].SlavePath());
  }
  // May be called again in one test: the new dialog is built before the assignment destroys the
  // old one. The folder and the view carry over as they are.
  void Start() {
    dlg_ = std::make_unique<CIspDlg>(view_, Environment{folder_.path(), {}});
    dlg_->OnInitDialog();
  }
  // Must come before Start, which takes the saved choices from these files. The part is a row
  // number in one raw byte, and an empty vector gives an empty file.
  void WriteSettings(std::string_view port, std::vector<std::uint8_t> part) {
    std::filesystem::path dir = folder_.path();
    testing::TempDir::WriteTo(dir / "ComPort.LOG", Bytes(port));
    testing::TempDir::WriteTo(dir / "GUI.LOG", part);
  }

  static constexpr std::uint32_t kPorts[3] = {1, 3, 12};
  PtyPair ptys_[3];
  PortsFolder folder_;
  FakeView view_;
  std::unique_ptr<CIspDlg> dlg_;
};

// With no settings files the start picks part row 2 and the first port and writes both choices
// out. The previous port stays wholly empty here, while an empty ComPort.LOG gives the bare
// prefix.
TEST_F(StartUpTest, FirstStartInAnEmptyFolder) {
  PinPorts();
  Start();
  EXPECT_EQ(view_.part_rows.size(), 22u);
  EXPECT_EQ(view_.part_rows[0], "KX101");
  EXPECT_EQ(view_.part_rows[21], "KX122");
  EXPECT_EQ(view_.part_selection, 2);
  EXPECT_EQ(view_.port_rows, (std::vector<std::string>{"COM1", "COM3", "COM12"}));
  EXPECT_EQ(view_.port_selection, 0);
  EXPECT_EQ(view_.previous_port, "");
  EXPECT_EQ(view_.status, "Ready...");
  EXPECT_FALSE(view_.update_enabled);
  EXPECT_TRUE(view_.boxes.empty());
  EXPECT_EQ(ReadFileBytes(folder_.path() / "ComPort.LOG"), Bytes("\\\\.\\COM1"));
  EXPECT_EQ(ReadFileBytes(folder_.path() / "GUI.LOG"), std::vector<std::uint8_t>{2});
}

TEST_F(StartUpTest, SavedChoicesSelectTheirRows) {
  struct Case {
    const char* name;
    std::string port_file;
    std::vector<std::uint8_t> part_file;
    std::optional<int> part_row, port_row;
    const char* previous;
  };
  // A port row is selected only on an exact match: another case or a line end falls back to row 0.
  // The Previous text drops four characters by count, whatever they are, so "abcde" leaves "e".
  // The part list has rows 0 to 21, so 21 selects the last one and 22 selects none.
  const Case cases[] = {
      {"Com12", "\\\\.\\COM12", {10}, 10, 2, "Previous: COM12"},
      {"PortNotFound", "\\\\.\\COM7", {21}, 21, 0, "Previous: COM7"},
      {"OtherCase", "\\\\.\\com3", {0}, 0, 0, "Previous: com3"},
      {"LineEnd", "\\\\.\\COM3\n", {1}, 1, 0, "Previous: COM3\n"},
      {"EmptyFiles", "", {}, 0, 0, "Previous: "},
      {"NoMoreThanThePrefix", "\\\\.\\", {0}, 0, 0, "Previous: "},
      {"ShortText", "abcde", {0}, 0, 0, "Previous: e"},
      {"PartBeyondList", "\\\\.\\COM3", {22}, std::nullopt, 1, "Previous: COM3"},
      {"Part255", "\\\\.\\COM3", {255}, std::nullopt, 1, "Previous: COM3"},
  };
  PinPorts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_ = FakeView{};
    WriteSettings(c.port_file, c.part_file);
    Start();
    EXPECT_EQ(view_.part_selection, c.part_row);
    EXPECT_EQ(view_.port_selection, c.port_row);
    EXPECT_EQ(view_.previous_port, c.previous);
    // Even a byte that selects no row, such as 22, stays in the file as it was written.
    EXPECT_EQ(ReadFileBytes(folder_.path() / "GUI.LOG"), c.part_file) << "not rewritten";
  }
}

// COM3 is pinned but held, so it is left out and COM12 moves up to the second row: a row is a
// position in the list, not a port number.
TEST_F(StartUpTest, PortsHeldOrMissing) {
  PinPorts();
  PortHolder holder(folder_.Mapper(), MakeComPortName(3));
  ASSERT_TRUE(holder.Holds());
  Start();
  EXPECT_EQ(view_.port_rows, (std::vector<std::string>{"COM1", "COM12"}));
  EXPECT_EQ(dlg_->Ports().Count(), 2u);
}

TEST_F(StartUpTest, NoPortAtAll) {
  Start();
  EXPECT_TRUE(view_.port_rows.empty());
  // No row at all is selected, which differs from row 0.
  EXPECT_EQ(view_.port_selection, std::nullopt);
}

TEST_F(StartUpTest, LoadFile) {
  Start();
  // Cancelled: nothing changes, Update stays disabled.
  view_.next_file_choice.reset();
  dlg_->OnLoadFile();
  EXPECT_FALSE(view_.update_enabled);
  EXPECT_EQ(view_.file_name, "");

  // A name that does not exist: no box, the fields keep their text, Update enabled.
  view_.next_file_choice = (folder_.path() / "typed.HEX").string();
  dlg_->OnLoadFile();
  EXPECT_TRUE(view_.update_enabled);
  EXPECT_TRUE(view_.boxes.empty());
  // The path and the kind are kept in the image although nothing could be read.
  EXPECT_EQ(dlg_->Image().CodeFilePath, *view_.next_file_choice);
  EXPECT_TRUE(dlg_->Image().CodeFileIsHex);

  // A real file loads and shows.
  testing::TempDir::WriteTo(folder_.path() / "code.bin", std::vector<std::uint8_t>{1, 2, 3});
  view_.next_file_choice = (folder_.path() / "code.bin").string();
  dlg_->OnLoadFile();
  EXPECT_EQ(view_.code_size, "3 Bytes");
  EXPECT_EQ(view_.checksum, "0x0006");
  EXPECT_FALSE(dlg_->Image().CodeFileIsHex);
}

TEST_F(StartUpTest, AdapterUnpluggedDuringDetection) {
  PinPorts();
  Start();
  testing::TempDir::WriteTo(folder_.path() / "code.bin", std::vector<std::uint8_t>(10, 1));
  view_.next_file_choice = (folder_.path() / "code.bin").string();
  dlg_->OnLoadFile();
  // Nobody answers the probes; then the adapter goes. The next probe cannot be written, and the
  // device is gone for all three re-opens.
  std::thread unplug([this] {
    // OnUpdate blocks the test's own thread, so the unplugging needs another one. The pause lets
    // the probing begin before the master side closes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ptys_[0].CloseMaster();
  });
  const auto started = std::chrono::steady_clock::now();
  // EXPECT and not ASSERT: a return before the join below would destroy a running thread object,
  // which ends the whole program.
  EXPECT_EQ(dlg_->OnUpdate(), UpdateOutcome::kFailed);
  const auto took = std::chrono::steady_clock::now() - started;
  unplug.join();
  EXPECT_EQ(view_.boxes, (std::vector<std::string>{"ERROR: ComPort cannot be re-opened !",
                                                   "ERROR: 8051 not ready !"}));
  EXPECT_LT(view_.progress_steps_taken, 600) << "it did not run out of probes";
  EXPECT_LT(took, std::chrono::milliseconds(1500));
  EXPECT_FALSE(dlg_->Port().IsOpen());
}

}  // namespace
}  // namespace velmora
