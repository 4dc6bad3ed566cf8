/*
 * Compares how long the same Update takes through the window and through the command-line tool.
 * RunRunCase alternates the two front ends; TimeOneRun gives each a new simulated chip and takes
 * the time from the chip's own report, so the start-up of either program stays out of it. Passed
 * runs are gathered per front end and failed ones only counted. PrintRunReport then sets both
 * medians against the protocol's floor and against each other. A missed goal is only printed;
 * failed runs decide the result.
 */
#include "run_case.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench_report.h"
#include "cli_run.h"
#include "figures.h"
#include "isp/part_catalogue.h"
#include "run_floor.h"
#include "timed_update.h"
#include "window_run.h"

namespace velmora::bench {
namespace {

constexpr std::uint32_t kImageSize = 131072;
constexpr std::string_view kPart = "KX111";
constexpr double kGoalRatioOff = 0.01;  // the window within 1 % of the command line

// The values index kFrontEndNames and RunSamples::of; kFrontEnds is their count, so a new front
// end goes before it and needs a name.
enum FrontEnd { kWindow, kCli, kFrontEnds };
constexpr const char* kFrontEndNames[kFrontEnds] = {"window", "velmora-cli"};

struct RunSamples {
  std::vector<Nanos> of[kFrontEnds];
  std::uint32_t failed = 0;
};

// One run through `front_end` against a fresh chip; its time on the chip's clock, or none after
// printing why it failed.
std::optional<Nanos> TimeOneRun(FrontEnd front_end, const std::vector<std::uint8_t>& image,
                                int part_row) {
  // Made anew for each run, so no state of an earlier run carries over.
  ChipUnderRun chip(sim::SimOptions{}, image);
  std::string error;
  if (!chip.Start(error)) {
    std::printf("    ERROR: the chip did not start: %s\n", error.c_str());
    return std::nullopt;
  }
  // Both front ends report alike: an empty string for success, else what went wrong.
  error = front_end == kWindow ? RunThroughWindow(chip, part_row) : RunThroughCli(chip, kPart);
  std::string chip_error;
  // Collected even when the front end failed, so the message below can give the chip's side too.
  const std::optional<sim::RunReport> run = chip.Collect(chip_error);
  // Both sides must agree: a front end that reports success does not count without the chip's
  // report, nor the reverse.
  if (!error.empty() || !run) {
    std::printf("    ERROR: %s%s%s\n", error.c_str(), error.empty() ? "" : "; ",
                chip_error.c_str());
    return std::nullopt;
  }
  // The chip reports whole microseconds; Nanos holds them without loss.
  const Nanos time = std::chrono::microseconds(run->times.duration_us);
  std::printf("    passed: %u blocks, image equals the file; chip's run %.3f ms\n",
              run->blocks_written, Millis(time));
  return time;
}

// `samples` must not be empty, which PrintRunReport sees to. The quotient tells how far the front
// end is from the least possible time: a median of 12 s over a floor of 10 s prints 1.2000.
void PrintFrontEnd(FrontEnd front_end, const std::vector<Nanos>& samples, Nanos floor) {
  const Figures figures = FiguresOf(samples);
  std::printf("  %s\n", kFrontEndNames[front_end]);
  PrintSamples("  chip's run, run by run", samples);
  PrintFigures("  chip's run (first byte to finish answered)", figures);
  std::printf("    median / floor %.3f ms = %.4f\n", Millis(floor),
              Millis(figures.median) / Millis(floor));
}

void PrintRunReport(const RunSamples& samples) {
  // Worked out for the same default options and image size as the timed runs; changing either in
  // one place only would make the quotients meaningless.
  const Nanos floor = UpdateFloor(LineModel::Of(sim::SimOptions{}), kImageSize).Total();
  for (int f = 0; f < kFrontEnds; ++f) {
    if (samples.of[f].empty()) {
      std::printf("  %s: no run passed\n", kFrontEndNames[f]);
      continue;
    }
    PrintFrontEnd(static_cast<FrontEnd>(f), samples.of[f], floor);
  }
  std::printf("  floor (UpdateFloor of run_floor.h, its 10 ms DTR pulse included) = %.3f ms\n",
              Millis(floor));
  // Without a passed run on both sides there is no second median to divide by.
  if (samples.of[kWindow].empty() || samples.of[kCli].empty()) return;
  const double ratio =
      Millis(FiguresOf(samples.of[kWindow]).median) / Millis(FiguresOf(samples.of[kCli]).median);
  // The goal holds in both directions: 1.008 is met, while 0.985 is 0.015 off and missed, though
  // the window was the faster.
  std::printf("  ratio of the medians window / velmora-cli = %.4f (goal within %.0f %%: %s)\n",
              ratio, kGoalRatioOff * 100, std::abs(ratio - 1) <= kGoalRatioOff ? "met" : "missed");
}

}  // namespace

bool RunRunCase(std::uint32_t runs) {
  std::printf("== run: a 128 KiB Update (KX111, 115200 baud), window against velmora-cli ==\n");
  std::printf(
      "  each run: a fresh settings folder, the simulator linked as its ports/COM1 (fine timer)\n"
      "  before the front end starts; window: start-up, Load File, part, Update, boxes closed\n"
      "  with OK by a 2 ms timer; cli: velmora-cli update --part KX111 --port COM1 code.bin in\n"
      "  that folder. Both timed alike on the chip's clock: RunTimes::duration_us, from the\n"
      "  chip's first received byte to the end of the finish exchange. A run counts only when\n"
      "  the chip finished and holds the file's bytes. Runs alternate window, cli, window, ...\n");
  // The window picks the part by its row in the catalogue and the tool by its name, so the row is
  // looked up once, before any run.
  const std::optional<std::size_t> part_row = FindPart(kPart);
  if (!part_row) {
    std::printf("  ERROR: the part %s is not in the catalogue\n", std::string(kPart).c_str());
    return false;
  }
  const std::vector<std::uint8_t> image = TestImage(kImageSize);
  RunSamples samples;
  for (std::uint32_t r = 1; r <= runs; ++r) {
    for (int f = 0; f < kFrontEnds; ++f) {
      PrintLoad();
      std::printf("  run %u of %u, %s\n", r, runs, kFrontEndNames[f]);
      // Shows which run is under way before the long wait, even when the output is buffered.
      std::fflush(stdout);
      const std::optional<Nanos> time =
          TimeOneRun(static_cast<FrontEnd>(f), image, static_cast<int>(*part_row));
      // A failed run does not stop the case: the others still give figures, and the count makes
      // the result false at the end.
      if (time) samples.of[f].push_back(*time);
      if (!time) ++samples.failed;
      std::fflush(stdout);
    }
  }
  PrintRunReport(samples);
  if (samples.failed != 0) std::printf("  ERROR: %u runs failed\n", samples.failed);
  return samples.failed == 0;
}

}  // namespace velmora::bench
