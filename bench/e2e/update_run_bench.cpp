// Whole Update runs against the boot-loader simulator and its wire model, each timed against the
// least time that the protocol's pauses and the modelled line allow:
//
//   full     131072 bytes (KX111) at 115200 baud
//   busy     the same beside busy loops (one per core unless --busy-loops says otherwise), as a
//            machine that runs something else at the same time
//   latency  the same behind an adapter that holds every byte of the chip's 16 ms
//   detect   detection while the chip stays silent: 600 probes until it gives up
//   waits    how late this machine wakes a run's waits: PauseMs, and a read that a byte ends
//
// update_run_bench [--case full|busy|latency|detect|waits]... [--runs N]
//                  [--chip-timer fine|default] [--busy-loops N]
// Without --case all five run, each case 5 times unless --runs says otherwise, and each case
// ends with its spread over the runs: least, median and most of its figure and of the
// processor time the run used. A run of a 128 KiB image takes 15 to 50 seconds. The
// simulator's thread runs with the fine timer unless told otherwise: its own lateness in
// answering is none of the tool's.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_report.h"
#include "busy_load.h"
#include "pause_check.h"
#include "timed_update.h"

namespace velmora::bench {
namespace {

constexpr double kGoalRatio = 1.02;      // idle
constexpr double kBusyGoalRatio = 1.05;  // beside one busy loop per core
constexpr double kDetectGoalLowMs = 1800;
constexpr double kDetectGoalHighMs = 2200;
constexpr std::uint32_t kWaitRepetitions = 1000;
constexpr auto kAdapterLatency = std::chrono::milliseconds(16);

struct Options {
  std::vector<std::string> cases;
  std::uint32_t runs = 5;
  bool fine_chip_timer = true;
  std::uint32_t busy_loops = LoopsPerCore();
};

bool IsCase(std::string_view name) {
  return name == "full" || name == "busy" || name == "latency" || name == "detect" ||
         name == "waits";
}

// A whole number, for --runs and --busy-loops.
bool ParseCount(std::string_view text, std::uint32_t& count) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  return error == std::errc() && end == text.data() + text.size();
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--case" && has_value && IsCase(argv[i + 1])) {
      options.cases.emplace_back(argv[++i]);
    } else if (arg == "--chip-timer" && has_value) {
      const std::string_view value = argv[++i];
      if (value != "fine" && value != "default") return std::nullopt;
      options.fine_chip_timer = value == "fine";
    } else if (arg == "--runs" && has_value) {
      if (!ParseCount(argv[++i], options.runs) || options.runs == 0) return std::nullopt;
    } else if (arg == "--busy-loops" && has_value) {
      if (!ParseCount(argv[++i], options.busy_loops)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (options.cases.empty()) options.cases = {"full", "busy", "latency", "detect", "waits"};
  return options;
}

// A whole run per repetition, each reported by `print`, which gives the run's figure (0: none),
// then the spread of the figures over the runs; false when any run gave no figure.
template <typename Print>
bool RepeatRuns(const UpdateSetup& setup, std::uint32_t runs, const char* figure, Print print) {
  std::vector<double> figures;
  std::vector<double> cpu_ms;
  for (std::uint32_t r = 1; r <= runs; ++r) {
    PrintLoad();
    std::printf(" run %u of %u\n", r, runs);
    std::fflush(stdout);
    const TimedUpdate run = RunTimedUpdate(setup);
    const double value = print(run);
    if (value > 0) {
      figures.push_back(value);
      cpu_ms.push_back(PrintCpuTime(run));
    }
    std::fflush(stdout);
  }
  PrintRunSpread(figure, figures, cpu_ms);
  return figures.size() == runs;
}

bool RunUpdateCase(const UpdateSetup& setup, std::uint32_t runs, double goal_ratio = kGoalRatio) {
  return RepeatRuns(setup, runs, "ratio measured / floor",
                    [&](const TimedUpdate& run) { return PrintUpdateRun(setup, run, goal_ratio); });
}

bool RunDetectCase(UpdateSetup setup, std::uint32_t runs) {
  setup.chip.faults.silent = true;
  return RepeatRuns(setup, runs, "DetectTarget, ms", [](const TimedUpdate& run) {
    return PrintSilentDetection(run, kDetectGoalLowMs, kDetectGoalHighMs);
  });
}

bool RunCase(std::string_view name, const Options& options) {
  UpdateSetup setup;
  setup.fine_chip_timer = options.fine_chip_timer;
  if (name == "full") {
    std::printf("== full: a 128 KiB Update at 115200 baud ==\n");
    return RunUpdateCase(setup, options.runs);
  }
  if (name == "busy") {
    std::printf("== busy: the same beside %u busy loops ==\n", options.busy_loops);
    const BusyLoad load(options.busy_loops);
    if (load.Running() != options.busy_loops) return false;
    return RunUpdateCase(setup, options.runs, kBusyGoalRatio);
  }
  if (name == "latency") {
    std::printf("== latency: the same behind a 16 ms adapter latency ==\n");
    setup.chip.adapter_latency = kAdapterLatency;
    return RunUpdateCase(setup, options.runs);
  }
  if (name == "detect") {
    std::printf("== detect: a silent chip, 600 probes ==\n");
    return RunDetectCase(setup, options.runs);
  }
  std::printf("== waits: how late a run's waits wake ==\n");
  PrintLoad();
  PrintPauses(MeasurePauses(kWaitRepetitions));
  PrintReadWakes(MeasureReadWakes(kWaitRepetitions));
  return true;
}

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
  const std::optional<velmora::bench::Options> options = velmora::bench::ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: %s [--case full|busy|latency|detect|waits]... [--runs N] "
                 "[--chip-timer fine|default] [--busy-loops N]\n",
                 argc > 0 ? argv[0] : "update_run_bench");
    return 2;
  }
  bool all = true;
  for (const std::string& name : options->cases)
    all = velmora::bench::RunCase(name, *options) && all;
  return all ? 0 : 1;
}
