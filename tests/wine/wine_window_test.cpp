// velmora.exe under Wine on an Xvfb display of its own, driven as a user drives it: the window
// at its template's size, the About box from the window menu, Load File through Wine's
// open-file dialog, and Update 8051 through to the PASS box, against the simulated chip.
#include <gtest/gtest.h>

#include "windows_path.h"
#include "wine_window_fixture.h"

namespace velmora::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 299 x 294 dialog units in Arial 9 (Liberation Sans here, same metrics) come to about
// 523 x 515 pixels of client area at 96 dpi; Wine's frame and caption add a few more.
constexpr int kMinWidth = 450, kMaxWidth = 560;
constexpr int kMinHeight = 500, kMaxHeight = 580;

const Bytes kCom1Path = {'\\', '\\', '.', '\\', 'C', 'O', 'M', '1'};

TEST_F(WineWindowTest, LoadsAFileAndUpdatesTheChip) {
  StartChip();
  Bytes image(4096);
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<std::uint8_t>(i * 13 + i / 128);
  const std::filesystem::path code = work_ / "code.bin";
  TempDir::WriteTo(code, image);

  // 1. The window, at the size its template asks for.
  const std::optional<std::string> main = LaunchWindow();
  ASSERT_TRUE(main);
  const std::optional<XDesktop::Size> size = desktop_->WindowSize(*main);
  ASSERT_TRUE(size);
  EXPECT_TRUE(size->width >= kMinWidth && size->width <= kMaxWidth) << size->width;
  EXPECT_TRUE(size->height >= kMinHeight && size->height <= kMaxHeight) << size->height;

  // 2. The About box: the window menu (Alt+Space), then its last item (Up from the first).
  ASSERT_NO_FATAL_FAILURE(KeysTo(*main, {"alt+space", "Up", "Return"}));
  const std::optional<std::string> about = desktop_->WaitForWindow(kAboutTitle, kBoxTimeout);
  ASSERT_TRUE(about) << "the window menu's last item opened no About box";
  ASSERT_NO_FATAL_FAILURE(KeysTo(*about, {"Return"}));
  ASSERT_TRUE(desktop_->WaitUntilGone(kAboutTitle, kBoxTimeout));

  // 3. Load File, which has the focus: Space presses it. The file's full Windows name typed
  // into the open-file dialog's name field, and Return.
  ASSERT_NO_FATAL_FAILURE(KeysTo(*main, {"space"}));
  const std::optional<std::string> open = desktop_->WaitForWindow(kOpenTitle, kBoxTimeout);
  ASSERT_TRUE(open) << "Load File opened no open-file dialog";
  ASSERT_TRUE(desktop_->Focus(*open));
  ASSERT_TRUE(desktop_->Type(WindowsPath(code)));
  ASSERT_TRUE(desktop_->Keys({"Return"}));
  ASSERT_TRUE(desktop_->WaitUntilGone(kOpenTitle, kBoxTimeout));

  // 4. Update 8051, next after Load File in the tab order now that the load enabled it.
  ASSERT_NO_FATAL_FAILURE(KeysTo(*main, {"Tab", "space"}));
  const std::optional<std::string> result = desktop_->WaitForWindow(kResultTitle, kRunTimeout);
  ASSERT_TRUE(result) << "the update ended in no box";
  EXPECT_TRUE(desktop_->Screenshot(VELMORA_SCREENSHOT_DIR "/velmora-wine.png"));
  EXPECT_EQ(desktop_->Title(*result), "PASS");
  ASSERT_NO_FATAL_FAILURE(KeysTo(*result, {"Return"}));
  EXPECT_TRUE(desktop_->WaitUntilGone(kResultTitle, kBoxTimeout));

  // 5. The chip holds the file, and the port that did it is saved.
  const std::optional<sim::RunReport> run = ChipRun();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->end, sim::RunEnd::kFinished) << sim::RunEndName(run->end);
  EXPECT_EQ(run->image, image);
  EXPECT_EQ(ReadFileBytes(work_ / "ComPort.LOG"), kCom1Path);
}

}  // namespace
}  // namespace velmora::testing
