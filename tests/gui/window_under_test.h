#pragma once

#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/qt/main_window.h"

namespace velmora::testing {

// The main window over a settings folder of the test's own, whose ports are only the entries
// of its ports/ folder: no test opens the machine's own serial devices. Load File's dialog is
// replaced by a chooser that answers what the test says and counts how often it was asked.
class WindowUnderTest {
 public:
  explicit WindowUnderTest(const std::filesystem::path& settings_folder);

  // Start-up, then the window shown as a user sees it.
  void Start();
  [[nodiscard]] qt::MainWindow& window() { return *window_; }
  [[nodiscard]] const qt::MainWindowControls& controls() const { return window_->Controls(); }

  // The next answer of the open-file dialog (none: cancelled), and how often it was asked.
  void AnswerFileDialog(std::optional<std::string> path) { *answer_ = std::move(path); }
  [[nodiscard]] int FileDialogsAsked() const { return *asked_; }

  // A click with the mouse on a button, as a user makes it.
  static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

 private:
  std::shared_ptr<std::optional<std::string>> answer_ =
      std::make_shared<std::optional<std::string>>();
  std::shared_ptr<int> asked_ = std::make_shared<int>(0);
  std::unique_ptr<qt::MainWindow> window_;
};

}  // namespace velmora::testing
