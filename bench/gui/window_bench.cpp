// The window's own costs, each timed against a goal and printed with its spread:
//
//   start  MainWindow constructed to "Ready..." on the screen, with the real probe of all 256
//          port names; the QApplication's own construction beside it (goal <= 150 ms)
//   load   Load File of a 128 KiB image, raw binary and Intel HEX, until the fields are set and
//          the hex view has painted its rows (goal <= 50 ms)
//   run    a 128 KiB Update at 115200 baud through the window against the same run through
//          velmora-cli, both on the chip's clock (goal: within 1 % of each other)
//
// window_bench [--case start|load|run]... [--runs N]
// Without --case all three run; N is 5 unless given, and at least 5. It runs on Qt's offscreen
// platform unless QT_QPA_PLATFORM says otherwise. One run of the run case takes about 20 s.
#include <QApplication>
#include <cstdio>
#include <optional>
#include <string>

#include "bench_options.h"
#include "load_case.h"
#include "run_case.h"
#include "stamped_view.h"
#include "start_case.h"

namespace velmora::bench {
namespace {

bool RunCase(std::string_view name, const BenchOptions& options, Nanos app_construction) {
  bool passed = false;
  if (name == "start") passed = RunStartCase(options.runs, app_construction);
  if (name == "load") passed = RunLoadCase(options.runs);
  if (name == "run") passed = RunRunCase(options.runs);
  std::fflush(stdout);
  return passed;
}

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
  using velmora::bench::BenchClock;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
      !qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"))) {
    std::fprintf(stderr, "window_bench: cannot choose Qt's offscreen platform\n");
    return 1;
  }
  const BenchClock::time_point begin = BenchClock::now();
  QApplication app(argc, argv);
  const velmora::bench::Nanos app_construction = BenchClock::now() - begin;

  const std::optional<velmora::bench::BenchOptions> options =
      velmora::bench::ParseBenchOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: %s [--case start|load|run]... [--runs N (at least %u)]\n",
                 argc > 0 ? argv[0] : "window_bench", velmora::bench::kLeastRuns);
    return 2;
  }
  std::printf("window_bench on Qt's %s platform, %u runs of each figure\n",
              qPrintable(QGuiApplication::platformName()), options->runs);
  bool all = true;
  for (const std::string& name : options->cases)
    all = velmora::bench::RunCase(name, *options, app_construction) && all;
  return all ? 0 : 1;
}
