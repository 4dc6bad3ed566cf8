/*
 * Prints a benchmark's results to standard output as indented plain text. An update run starts
 * with its set-up and outcome, and its phases, ratio and block stretches follow only if it passed
 * with a matching image. A silent detection needs only an empty error to give its figures. The
 * functions that return a double hand back the main figure they printed, so that a caller can
 * gather one per run and pass the lists to PrintRunSpread.
 */
#include "bench_report.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "block_gaps.h"
#include "isp/isp_protocol.h"

namespace velmora::bench {
namespace {

// Divides a nanosecond count by 1e3 in floating point, so fractions survive: 1500 ns gives 1.5 us.
double Micros(Nanos time) {
  return static_cast<double>(time.count()) / 1e3;
}

std::string_view OutcomeName(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::kNotRun:
      return "not run";
    case UpdateOutcome::kFailed:
      return "failed";
    case UpdateOutcome::kPassed:
      return "passed";
    case UpdateOutcome::kStopped:
      return "stopped";
  }
  return "?";
}

void PrintOutcome(const TimedUpdate& run) {
  // The names come as string views, which need not end in a null character; %s needs one, hence
  // the std::string copies, which live until printf returns.
  std::printf("  OnUpdate %s; the chip's run: %s, %u blocks written",
              std::string(OutcomeName(run.outcome)).c_str(),
              std::string(sim::RunEndName(run.chip.end)).c_str(), run.chip.blocks_written);
  // The image comparison is shown only for a passed run; after any other outcome the chip may hold
  // part of an image.
  if (run.outcome == UpdateOutcome::kPassed)
    std::printf(", image %s", run.image_matches ? "equals the file" : "DIFFERS from the file");
  std::printf("\n");
  for (const std::string& box : run.boxes)
    std::printf("  box %s\n", box.c_str());
}

// The last column is measured minus floor, so a positive value is time lost against the model and
// a negative one means the phase ended sooner than the floor allows.
void PrintPhases(const PhaseTimes& measured, const PhaseTimes& floor) {
  std::printf("  %-32s %12s %12s %10s\n", "phase", "measured ms", "floor ms", "over ms");
  for (const Phase phase : kPhases) {
    std::printf("  %-32s %12.3f %12.3f %10.3f\n", std::string(PhaseName(phase)).c_str(),
                Millis(measured[phase]), Millis(floor[phase]),
                Millis(measured[phase] - floor[phase]));
  }
}

void PrintStretches(const TimedUpdate& run, const LineModel& line) {
  const std::optional<BlockStretches> stretches = MeasureBlockStretches(run.chip.transcript, line);
  if (!stretches) {
    std::printf("  (the chip's transcript holds no clean block exchanges)\n");
    return;
  }
  std::printf("  block exchanges on the chip's clock, over the model's allowance:\n");
  std::printf("  %-28s %10s %6s %9s %9s %9s %10s\n", "stretch", "allowed ms", "count", "median us",
              "p99 us", "mean us", "run ms");
  // The index doubles as the Stretch value, so the enumerators must stay in the order in which the
  // array is filled.
  for (std::size_t s = 0; s < kStretchCount; ++s) {
    const StretchStats& stats = (*stretches)[s];
    std::printf("  %-28s %10.3f %6zu %9.1f %9.1f %9.1f %10.1f\n",
                std::string(StretchName(static_cast<Stretch>(s))).c_str(), Millis(stats.allowed),
                stats.over.count, Micros(stats.over.median), Micros(stats.over.p99),
                Micros(stats.over.mean), Millis(stats.over.total));
  }
  std::printf(
      "  (command -> ack runs inside command -> length; the other four add up to the "
      "blocks phase)\n");
}

// The time between one probe and the next, as the chip heard them.
Spread ProbeIntervals(const sim::Transcript& transcript) {
  // Yields one interval fewer than there are entries: stamps of 0, 100 and 250 us give 100 and 150
  // us. Starting at 1 also keeps an empty transcript from being indexed.
  std::vector<Nanos> intervals;
  for (std::size_t i = 1; i < transcript.size(); ++i) {
    intervals.push_back(
        std::chrono::microseconds(transcript[i].time_us - transcript[i - 1].time_us));
  }
  return SpreadOf(intervals);
}

}  // namespace

void PrintLoad() {
  // Where this file cannot be opened or read, the load is reported as not available and the
  // benchmark goes on.
  std::ifstream in("/proc/loadavg");
  std::string line;
  if (in && std::getline(in, line))
    std::printf("machine load (1, 5, 15 min; running/threads; last pid): %s\n", line.c_str());
  else
    std::printf("machine load: not available\n");
}

double PrintUpdateRun(const UpdateSetup& setup, const TimedUpdate& run, double goal_ratio) {
  const LineModel line = LineModel::Of(setup.chip);
  std::printf("  %u bytes (%s), %u baud, adapter latency %.1f ms, simulator's timer %s\n",
              setup.code_size, setup.part.c_str(), line.baud, Millis(line.latency),
              setup.fine_chip_timer ? "fine" : "at the system's slack");
  PrintOutcome(run);
  // A run that failed or left a differing image has no meaningful ratio. The 0 returned here
  // stands for no figure, so a caller must not count it as a very fast run.
  if (!run.error.empty() || run.outcome != UpdateOutcome::kPassed || !run.image_matches) {
    std::printf("  no figures: %s\n", run.error.empty() ? "the run failed" : run.error.c_str());
    return 0;
  }
  const PhaseTimes floor = UpdateFloor(line, setup.code_size);
  PrintPhases(run.phases, floor);
  // Both totals are in milliseconds, so the ratio has no unit: 10400 ms against a floor of 10000
  // ms gives 1.04, which meets a goal of 1.05.
  const double ratio = Millis(run.on_update) / Millis(floor.Total());
  std::printf("  %-32s %12.3f %12.3f %10.3f\n", "OnUpdate", Millis(run.on_update),
              Millis(floor.Total()), Millis(run.on_update - floor.Total()));
  std::printf("  ratio measured / floor: %.4f (goal <= %.2f: %s)\n", ratio, goal_ratio,
              ratio <= goal_ratio ? "met" : "missed");
  std::printf("  floor = detection + pause + erase + blocks + finish, where\n%s",
              FloorFormula(line).c_str());
  PrintStretches(run, line);
  return ratio;
}

double PrintSilentDetection(const TimedUpdate& run, double goal_low_ms, double goal_high_ms) {
  PrintOutcome(run);
  // The outcome is not tested here, because giving up without finding a chip is what this run is
  // meant to do.
  if (!run.error.empty()) {
    std::printf("  no figures: %s\n", run.error.c_str());
    return 0;
  }
  const double detect_ms = Millis(run.detection);
  const std::size_t probes = run.chip.transcript.size();
  // Both ends of the goal range count as met.
  const bool met = detect_ms >= goal_low_ms && detect_ms <= goal_high_ms;
  std::printf(
      "  DetectTarget until \"not found\": %.3f ms (goal %.0f-%.0f ms: %s); "
      "OnUpdate %.3f ms\n",
      detect_ms, goal_low_ms, goal_high_ms, met ? "met" : "missed", Millis(run.on_update));
  const double floor_ms = Millis(SilentDetectionFloor());
  std::printf("  floor: DTR %u ms + %u probes x read time-out = %.3f ms; ratio %.4f\n", kDtrPulseMs,
              DetectAttempts, floor_ms, detect_ms / floor_ms);
  // A chip that heard nothing leaves an empty transcript, and the average would divide by zero.
  if (probes != 0) {
    // Each transcript entry counts as one probe. The DTR pulse comes off first because it happens
    // once, not per probe: 2100 ms with a 100 ms pulse and 20 probes would give 100 ms each.
    const double per_probe = (detect_ms - kDtrPulseMs) / static_cast<double>(probes);
    std::printf(
        "  probes heard by the chip: %zu; per probe (span - DTR pulse) / probes = "
        "%.4f ms\n",
        probes, per_probe);
  }
  const Spread intervals = ProbeIntervals(run.chip.transcript);
  std::printf("  probe to probe on the chip's clock: median %.1f us, p99 %.1f us, mean %.1f us\n",
              Micros(intervals.median), Micros(intervals.p99), Micros(intervals.mean));
  return detect_ms;
}

namespace {

// Shared by the pause and read-wake reports, so their lines have the same shape and can be
// compared directly.
void PrintLateness(const char* what, const Spread& late) {
  std::printf("  %s x %zu: late by median %.1f us, p90 %.1f us, p99 %.1f us, mean %.1f us\n", what,
              late.count, Micros(late.median), Micros(late.p90), Micros(late.p99),
              Micros(late.mean));
}

}  // namespace

void PrintPauses(const std::vector<PauseOvershoot>& pauses) {
  for (const PauseOvershoot& pause : pauses) {
    const std::string what = "PauseMs(" + std::to_string(pause.ms) + ")";
    PrintLateness(what.c_str(), pause.over);
  }
}

void PrintReadWakes(const ReadWakes& wakes) {
  // One error covers both measures, so neither spread is printed when it is set.
  if (!wakes.error.empty()) {
    std::printf("  reads woken by a byte: %s\n", wakes.error.c_str());
    return;
  }
  PrintLateness("a port's read woken by a byte", wakes.port);
  PrintLateness("a pipe's read woken by a byte", wakes.pipe);
}

double PrintCpuTime(const TimedUpdate& run) {
  const double cpu_ms = Millis(run.cpu);
  // The share is taken of OnUpdate's wall time: 50 ms of processor time in a 10000 ms run is 0.50
  // %. on_update must not be zero.
  std::printf("  processor time of the run's thread: %.1f ms, %.2f %% of OnUpdate\n", cpu_ms,
              100.0 * cpu_ms / Millis(run.on_update));
  return cpu_ms;
}

// The lists are taken by value because they are sorted here; the caller's keep their run order.
// Each is sorted on its own, so the figures on one line need not come from the same run. cpu_ms
// must hold at least as many values as figures, since it is indexed with the same middle.
void PrintRunSpread(std::string_view figure, std::vector<double> figures,
                    std::vector<double> cpu_ms) {
  if (figures.empty()) return;
  std::sort(figures.begin(), figures.end());
  std::sort(cpu_ms.begin(), cpu_ms.end());
  // With an even count this picks the upper of the two middle values: of 4 runs, index 2, the
  // third smallest.
  const std::size_t middle = figures.size() / 2;
  // The precision in %.*s bounds the view's length and must be an int, hence the cast.
  std::printf(
      "  over %zu runs: %.*s least %.4f, median %.4f, most %.4f; processor time least "
      "%.1f ms, median %.1f ms, most %.1f ms\n",
      figures.size(), static_cast<int>(figure.size()), figure.data(), figures.front(),
      figures[middle], figures.back(), cpu_ms.front(), cpu_ms[middle], cpu_ms.back());
}

}  // namespace velmora::bench
