/*
 * Times the start of the main window until its status line has been painted, split into three
 * consecutive parts. TimeOneStart builds, shows and destroys one window per run and reads the
 * clock between the parts. RunStartCase gathers the times and stops at the first start that fails.
 * PrintStartReport gives figures for each part and for the total, and adds the application's
 * construction time, measured by the caller, to the first run.
 */
#include "start_case.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_report.h"
#include "figures.h"
#include "serial/com_device.h"
#include "stamped_view.h"
#include "timed_update.h"
#include "window_shown.h"

namespace velmora::bench {
namespace {

constexpr double kGoalMs = 150;

// One start, cut where the program hands over: the window made, OnInitDialog (settings, part
// list, port probe), and show() until the window is exposed and painted "Ready...".
struct StartTimes {
  Nanos construct{};
  Nanos init{};
  Nanos shown{};
  // The parts share their boundary stamps, so the sum equals the span from begin to end: 20, 60
  // and 30 ms make 110 ms.
  [[nodiscard]] Nanos Total() const { return construct + init + shown; }
};

// Fills `times` for one start; false, with the reason printed, when the folder could not be made
// or the window was not ready in time.
bool TimeOneStart(StartTimes& times) {
  // Made before the clock starts, so creating it is not measured, and declared before the window,
  // which uses its path and is destroyed first.
  const ScratchFolder folder;
  if (!folder.Made()) {
    std::printf("  ERROR: no temporary settings folder\n");
    return false;
  }
  const BenchClock::time_point begin = BenchClock::now();
  // Held by pointer so that the window can be destroyed at a chosen point below, before the folder
  // goes.
  auto window = std::make_unique<qt::MainWindow>(Environment{folder.path(), SystemDeviceTable()});
  const BenchClock::time_point made = BenchClock::now();
  window->OnInitDialog();
  const BenchClock::time_point initialised = BenchClock::now();
  const bool ready = ShowUntilReady(*window);
  const BenchClock::time_point end = BenchClock::now();
  times = {made - begin, initialised - made, end - initialised};
  // Tearing down comes after the last stamp, so it is not part of this start.
  window.reset();
  // Carries out the deletions that Qt objects put off with deleteLater(), which processEvents()
  // alone may leave pending; otherwise they could fall into the next start's time.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (!ready) std::printf("  ERROR: the window was not painted \"Ready...\" in time\n");
  return ready;
}

// Needs at least one start, since the first total is read at the end. The parts are split into
// separate lists because each gets its own median, and those medians need not add up to the median
// of the totals.
void PrintStartReport(const std::vector<StartTimes>& starts, Nanos app_construction) {
  std::vector<Nanos> construct, init, shown, total;
  for (const StartTimes& start : starts) {
    construct.push_back(start.construct);
    init.push_back(start.init);
    shown.push_back(start.shown);
    total.push_back(start.Total());
  }
  PrintSamples("start to \"Ready...\", run by run", total);
  PrintFigures("window constructed", FiguresOf(construct));
  PrintFigures("OnInitDialog (settings, 256-name probe)", FiguresOf(init));
  PrintFigures("show() to exposed and painted", FiguresOf(shown));
  const Figures figures = FiguresOf(total);
  PrintFigures("start to \"Ready...\" on the screen", figures);
  std::printf("  goal <= %.0f ms (median): %s\n", kGoalMs,
              Millis(figures.median) <= kGoalMs ? "met" : "missed");
  std::printf("  QApplication constructed (once, first thing in main): %.3f ms\n",
              Millis(app_construction));
  // Uses the first run and not the median: only that window was made in a fresh process, as a
  // user's is.
  std::printf("  the program's own start as a user meets it = QApplication + run 1 = %.3f ms\n",
              Millis(app_construction + total.front()));
}

}  // namespace

bool RunStartCase(std::uint32_t runs, Nanos app_construction) {
  std::printf("== start: MainWindow constructed to \"Ready...\" painted ==\n");
  std::printf(
      "  measured on the steady clock from before the MainWindow's constructor (a fresh\n"
      "  settings folder, the system's device table) through OnInitDialog and show() until the\n"
      "  platform has exposed the window and the status line has been painted \"Ready...\"\n"
      "  (a paint event filter on the label; the loop of processEvents spins, so the moment\n"
      "  is noticed at once). Run 1 is the first window of the process and pays its cold\n"
      "  costs (fonts, styles).\n");
  PrintLoad();
  std::vector<StartTimes> starts;
  for (std::uint32_t r = 0; r < runs; ++r) {
    StartTimes times;
    // A failed start has printed its reason already; the case ends here and no report is made from
    // the earlier ones.
    if (!TimeOneStart(times)) return false;
    starts.push_back(times);
  }
  PrintStartReport(starts, app_construction);
  return true;
}

}  // namespace velmora::bench
