/*
 * Times how long a 128 KiB image takes from the click on the load button to a painted hex view,
 * from raw binary and from Intel HEX in turn. One window serves the whole case, and its file
 * chooser answers with a path string set before each click. Each pass goes through
 * ClearShownImage, TimeOneLoad and ShowsLoaded in that order: the timing counts a paint that comes
 * after the cleared view's, and the check reads what that paint left behind. The first pass that
 * fails ends the case without a report.
 */
#include "load_case.h"

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench_report.h"
#include "box_closer.h"
#include "event_wait.h"
#include "figures.h"
#include "hex_text.h"
#include "image/code_image.h"
#include "paint_watch.h"
#include "stamped_view.h"
#include "timed_update.h"
#include "window_shown.h"

namespace velmora::bench {
namespace {

// Two segments of 64 KiB, so the HEX file holds two linear address records.
constexpr std::uint32_t kImageSize = 131072;
constexpr double kGoalMs = 50;
// The longest wait for one paint; when it runs out the pass fails instead of giving a time.
constexpr std::chrono::milliseconds kPaintLimit(2000);

// The two code files of the same image, and what the window must show after loading either.
struct LoadFiles {
  std::string bin, hex;
  std::vector<std::uint8_t> image;
  QString size_text, checksum_text;
};

// Fills `files` and writes both code files into `folder`, which must outlive every load. The
// expected size and checksum texts come from the image itself, so they hold for both formats.
bool WriteLoadFiles(const ScratchFolder& folder, LoadFiles& files) {
  files.image = TestImage(kImageSize);
  files.bin = (folder.path() / "code.bin").string();
  files.hex = (folder.path() / "code.hex").string();
  const std::string hex = IntelHexText(files.image);
  // WriteFileBytes is given bytes, so the text is viewed as such without a copy; `hex` must live
  // until the write below is done.
  const auto* hex_bytes = reinterpret_cast<const std::uint8_t*>(hex.data());
  files.size_text = QString::fromStdString(FormatCodeSize(kImageSize));
  files.checksum_text = QString::fromStdString(FormatChecksum(SumBytes(files.image)));
  return WriteFileBytes(files.bin, files.image) &&
         WriteFileBytes(files.hex, std::span(hex_bytes, hex.size()));
}

// Empties the fields and the hex view and waits until the empty view is painted, so that the
// load under test has to set and paint everything anew.
bool ClearShownImage(const qt::MainWindowControls& controls, const PaintWatch& view_paints) {
  // The count is taken before the view changes, so a paint during SetBytes counts as well. Waiting
  // for it matters: a repaint of the empty view still pending at the click would be taken for the
  // paint of the loaded rows.
  const int before = view_paints.Paints();
  controls.file_name->clear();
  controls.code_size->clear();
  controls.checksum->clear();
  controls.code_view->SetBytes({});
  return SpinEventsUntil([&] { return view_paints.Paints() > before; }, kPaintLimit);
}

// Whether the window shows `path` loaded: its fields, and the rows from the top painted.
bool ShowsLoaded(const qt::MainWindowControls& controls, const LoadFiles& files,
                 const std::string& path) {
  // Runs after the clock has been read, so comparing all 131072 bytes does not add to the measured
  // time.
  const qt::CHexEdit& view = *controls.code_view;
  return controls.file_name->text() == QString::fromStdString(path) &&
         controls.code_size->text() == files.size_text &&
         controls.checksum->text() == files.checksum_text && view.FirstVisibleRow() == 0 &&
         view.RowsPaintedLast() > 0 && view.Bytes() == files.image;
}

struct LoadTimes {
  Nanos click{};    // the click handled: file read, fields set, view given the bytes
  Nanos painted{};  // until the hex view's rows were painted
};

// Clicks and waits for the next paint of the view. False when no paint came within kPaintLimit or
// when `boxes` has noted a message box; `times` is set in either case.
bool TimeOneLoad(const qt::MainWindowControls& controls, const PaintWatch& view_paints,
                 const BoxCloser& boxes, LoadTimes& times) {
  const int before = view_paints.Paints();
  const BenchClock::time_point begin = BenchClock::now();
  controls.load_file->click();
  const BenchClock::time_point clicked = BenchClock::now();
  const bool painted = SpinEventsUntil([&] { return view_paints.Paints() > before; }, kPaintLimit);
  const BenchClock::time_point end = BenchClock::now();
  // Both durations start at `begin`, so `painted` includes `click`: 12 ms in click() and 5 ms more
  // to the paint give 12 and 17.
  times = {clicked - begin, end - begin};
  return painted && boxes.Boxes().empty();
}

// Index 0 holds the binary loads and index 1 the HEX loads, the order of `paths` in RunLoadCase.
// The goal is judged on the median of the full time for each format, not on click() alone.
void PrintLoadReport(const std::vector<Nanos> (&click)[2], const std::vector<Nanos> (&painted)[2]) {
  const char* const names[] = {".bin (131072 bytes)", ".hex (Intel HEX of the same image)"};
  for (int kind = 0; kind < 2; ++kind) {
    std::printf("  %s\n", names[kind]);
    PrintSamples("  click to rows painted, run by run", painted[kind]);
    PrintFigures("  click() alone", FiguresOf(click[kind]));
    const Figures figures = FiguresOf(painted[kind]);
    PrintFigures("  click to fields set and rows painted", figures);
    std::printf("    goal <= %.0f ms (median): %s\n", kGoalMs,
                Millis(figures.median) <= kGoalMs ? "met" : "missed");
  }
}

}  // namespace

bool RunLoadCase(std::uint32_t runs) {
  std::printf("== load: Load File of a 128 KiB image until its rows are painted ==\n");
  std::printf(
      "  one started window (a settings folder with no ports); before each load the fields and\n"
      "  the hex view are emptied and the empty view painted. Measured on the steady clock from\n"
      "  before load_file->click() (the chooser answers the path at once) until the hex view's\n"
      "  viewport has had a paint event after it, processing events in a spin; then checked:\n"
      "  the three fields show the file, its size and checksum, the view holds the image and\n"
      "  painted its rows from the top. \"click\" is click() alone (file read and converted,\n"
      "  fields set, view given the bytes). Bin and hex loads alternate.\n");
  PrintLoad();
  const ScratchFolder folder;
  LoadFiles files;
  if (!folder.Made() || !WriteLoadFiles(folder, files)) {
    std::printf("  ERROR: cannot write the code files in a temporary folder\n");
    return false;
  }
  // Declared before the window, as the chooser set below refers to it and reads its value at each
  // click.
  std::string choice;
  qt::MainWindow window(Environment{folder.path(), {}});
  window.SetFileChooser([&choice](QWidget*) { return std::optional<std::string>(choice); });
  window.OnInitDialog();
  if (!ShowUntilReady(window)) {
    std::printf("  ERROR: the window was not painted \"Ready...\" in time\n");
    return false;
  }
  const BoxCloser boxes;
  // Watches the viewport rather than the view, because a Qt scroll area gets the paint events of
  // its contents there.
  const PaintWatch view_paints(*window.Controls().code_view->viewport());
  const std::string* const paths[] = {&files.bin, &files.hex};
  std::vector<Nanos> click[2], painted[2];
  for (std::uint32_t r = 1; r <= runs; ++r) {
    for (int kind = 0; kind < 2; ++kind) {
      choice = *paths[kind];
      LoadTimes times;
      // The short circuit keeps the order: a load is timed only after the view was cleared, and
      // checked only after it was painted in time.
      if (!ClearShownImage(window.Controls(), view_paints) ||
          !TimeOneLoad(window.Controls(), view_paints, boxes, times) ||
          !ShowsLoaded(window.Controls(), files, choice)) {
        std::printf("  ERROR: run %u, %s: the load did not show the image%s%s\n", r, choice.c_str(),
                    boxes.Boxes().empty() ? "" : "; box ",
                    boxes.Boxes().empty() ? "" : boxes.Boxes().front().c_str());
        return false;
      }
      // Stored only after the check, so a load that showed something else leaves no time.
      click[kind].push_back(times.click);
      painted[kind].push_back(times.painted);
    }
  }
  PrintLoadReport(click, painted);
  return true;
}

}  // namespace velmora::bench
