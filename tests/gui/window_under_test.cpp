/*
 * Builds a main window whose file chooser the test scripts, then starts it and shows it.
 */
#include "window_under_test.h"

namespace velmora::testing {

WindowUnderTest::WindowUnderTest(const std::filesystem::path& settings_folder)
    : window_(std::make_unique<qt::MainWindow>(Environment{settings_folder, {}})) {
  // The captured shared pointers reach the same answer and counter as the test object, so answers
  // set later still count.
  window_->SetFileChooser([answer = answer_, asked = asked_](QWidget*) {
    ++*asked;
    return *answer;
  });
}

void WindowUnderTest::Start() {
  window_->OnInitDialog();
  window_->show();
  QCoreApplication::processEvents();  // the start-up's posted changes
  if (!QTest::qWaitForWindowExposed(window_.get())) qWarning("the window was not exposed");
}

}  // namespace velmora::testing
