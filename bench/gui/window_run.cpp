#include "window_run.h"

#include <QEventLoop>
#include <QTimer>
#include <optional>

#include "box_closer.h"
#include "isp/isp_texts.h"
#include "view/view_texts.h"
#include "window_shown.h"

namespace velmora::bench {
namespace {

// A 128 KiB run takes about 20 s; a run still going after this has gone wrong.
constexpr std::chrono::milliseconds kRunLimit(120000);

std::string PassBox() {
  return std::string(kPassCaption) + ": " + std::string(kUpdated);
}

// Start-up, Load File and the part, as the user does them before pressing Update.
std::string PrepareRun(qt::MainWindow& window, int part_row, const BoxCloser& boxes) {
  window.OnInitDialog();
  if (!ShowUntilReady(window)) return "the window was not painted \"Ready...\" in time";
  const qt::MainWindowControls& controls = window.Controls();
  if (controls.port_list->currentIndex() < 0) return "the start-up probe did not find COM1";
  controls.load_file->click();
  controls.part_list->setCurrentIndex(part_row);
  if (!boxes.Boxes().empty()) return "Load File showed the box " + boxes.Boxes().front();
  if (!controls.update->isEnabled()) return "Update is not enabled after Load File";
  return {};
}

// Clicks Update and serves the window's events (the run's statuses, its boxes) until the window
// says the run has ended; false when it had not within kRunLimit.
bool ClickUpdateAndWait(qt::MainWindow& window) {
  QEventLoop loop;
  QObject::connect(&window, &qt::MainWindow::RunEnded, &loop, &QEventLoop::quit);
  QTimer::singleShot(kRunLimit, &loop, &QEventLoop::quit);
  window.Controls().update->click();
  // RunEnded is posted from the run's thread: it cannot be emitted before the loop runs.
  if (window.CommandRunning()) loop.exec();
  return !window.CommandRunning();
}

}  // namespace

std::string RunThroughWindow(const ChipUnderRun& chip, int part_row) {
  const std::string file = chip.CodeFile().string();
  // Declared before the window: a run still going when the window goes may show its boxes while
  // the window's destructor waits for it.
  const BoxCloser boxes;
  qt::MainWindow window(Environment{chip.Folder(), {}});
  window.SetFileChooser([&file](QWidget*) { return std::optional<std::string>(file); });
  const std::string refused = PrepareRun(window, part_row, boxes);
  if (!refused.empty()) return refused;
  if (!ClickUpdateAndWait(window)) return "the run did not end in time";
  if (boxes.Boxes().size() != 1 || boxes.Boxes().front() != PassBox()) {
    std::string shown = "the run ended without its pass box alone:";
    for (const std::string& box : boxes.Boxes())
      shown += " [" + box + "]";
    return shown;
  }
  return {};
}

}  // namespace velmora::bench
