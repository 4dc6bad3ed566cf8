/*
 * Takes a Windows program's window through a case: SetUp starts the X display, then the desktop
 * helper and Wine on it, LaunchWindow yields a window id, and the other steps send keys and clicks
 * to such an id. Those steps report trouble with fatal assertions, which end just the function
 * they stand in, so a step that goes on after another wraps it in ASSERT_NO_FATAL_FAILURE.
 * LaunchWindow returns a value, so it records non-fatal failures and its caller must check for an
 * empty result.
 */
#include "wine_window_fixture.h"

#include "dialog_point.h"
#include "view/window_layout.h"
#include "windows_path.h"
#include "windows_programs.h"

namespace velmora::testing {

void WineWindowTest::SetUp() {
  const std::filesystem::path program = WindowsProgramPath(kWindowProgram);
  if (!std::filesystem::exists(program)) {
    GTEST_SKIP() << MissingProgramMessage(program);
  }
  std::string error;
  ASSERT_TRUE(x_.Start(error)) << error;
  desktop_ = std::make_unique<XDesktop>(x_.display());
  PrepareWine(kWindowProgram, x_.display(), ports_);
}

// gtest calls this after a skipped or failed SetUp as well, when the display may never have
// started.
void WineWindowTest::TearDown() {
  WineTest::TearDown();
  app_.Kill();
  x_.Stop();
}

std::optional<std::string> WineWindowTest::LaunchWindow(std::vector<std::string> arguments,
                                                        std::string_view title) {
  // Launch puts "wine" in front, giving wine, program, arguments.
  arguments.insert(arguments.begin(), program_.string());
  std::string error;
  if (!wine_->Launch(app_, arguments, work_, error)) {
    ADD_FAILURE() << error;
    return std::nullopt;
  }
  std::optional<std::string> window = desktop_->WaitForWindow(title, kWindowTimeout);
  EXPECT_TRUE(window) << "no window titled " << title;
  return window;
}

void WineWindowTest::KeysTo(const std::string& window, const std::vector<std::string>& keys) {
  ASSERT_TRUE(desktop_->Focus(window)) << "cannot focus window " << window;
  ASSERT_TRUE(desktop_->Keys(keys));
}

void WineWindowTest::ClickControl(const std::string& main, int id) {
  ClickControl(main, kMainWindow, kMainWindowControls, id);
}

void WineWindowTest::ClickControl(const std::string& window, const DialogTemplate& layout,
                                  std::span<const ControlRow> controls, int id) {
  // The size is asked anew at each click, so the point fits the window as it stands.
  const std::optional<XDesktop::Size> size = desktop_->WindowSize(window);
  ASSERT_TRUE(size) << "the window has no size";
  const std::optional<WindowPoint> at = ControlCentre(layout, controls, id, *size);
  ASSERT_TRUE(at) << "no control " << id << " in the window's table";
  ASSERT_TRUE(desktop_->Click(window, at->x, at->y));
}

void WineWindowTest::LoadFileByClicks(const std::string& main, const std::filesystem::path& file) {
  ASSERT_NO_FATAL_FAILURE(ClickControl(main, kLoadFileId));
  const std::optional<std::string> open = desktop_->WaitForWindow(kOpenTitle, kBoxTimeout);
  ASSERT_TRUE(open) << "a click on Load File opened no open-file dialog";
  ASSERT_TRUE(desktop_->Focus(*open));
  ASSERT_TRUE(desktop_->Type(WindowsPath(file)));
  ASSERT_TRUE(desktop_->Keys({"Return"}));
  // The dialog also goes when the file is refused, so callers look for an error box themselves.
  ASSERT_TRUE(desktop_->WaitUntilWindowGone(*open, kBoxTimeout));
}

void WineWindowTest::CloseBox(const std::string& box) {
  ASSERT_NO_FATAL_FAILURE(KeysTo(box, {"Return"}));
  ASSERT_TRUE(desktop_->WaitUntilWindowGone(box, kBoxTimeout)) << "the box stayed";
}

}  // namespace velmora::testing
