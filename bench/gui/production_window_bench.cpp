// The production window during rounds of 8 sockets at full speed (128 KiB each, the wire model
// on, 115200 baud), on Qt's offscreen platform:
//
//   stall   the longest time the window's thread was away from its event loop while a round
//           ran (a 1 ms timer's late firings: painting 8 tiles and their progress bars, the
//           posted socket events, the history): goal at most 16 ms, one frame. The time Start
//           itself takes is printed apart (a job's first Start loads the image and opens the
//           records on the window's thread)
//   ratio   each chip's time against the least the protocol allows, rounds through the window
//           alternating with rounds of the same chips through the engine alone (as the
//           console runs them): goal the window's median within 1 % of the engine's
//   busy    the share of each round's time that the window's thread spent on the processor
//
// A chip that does not pass is printed with where and why, for either path.
//
// production_window_bench [--rounds N] [--sockets N] [--image-kib K] [--busy | --busy-apart]
// --busy: beside one busy loop per core, started in this program's session; --busy-apart: each
// loop in a session of its own, as programs started from another terminal.
// Prints MET or NOT MET; exits 0 only when both goals were met and every chip passed.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/production/production_settings.h"
#include "app/qt/production_window.h"
#include "bench_report.h"
#include "busy_load.h"
#include "run_floor.h"
#include "timed_round.h"

namespace velmora::bench {
namespace {

constexpr double kStallGoalMs = 16.0;
constexpr double kRatioGoal = 0.01;

struct Options {
  bool busy = false;
  BusySession session = BusySession::kShared;
  unsigned rounds = 3;
  std::size_t sockets = 8;
  std::uint32_t image_kib = 128;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  if (argc > 1 && std::strcmp(argv[argc - 1], "--busy") == 0) {
    options.busy = true;
    --argc;
  } else if (argc > 1 && std::strcmp(argv[argc - 1], "--busy-apart") == 0) {
    options.busy = true;
    options.session = BusySession::kApart;
    --argc;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const unsigned value = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    if (value == 0) return std::nullopt;
    if (std::strcmp(argv[i], "--rounds") == 0)
      options.rounds = value;
    else if (std::strcmp(argv[i], "--sockets") == 0)
      options.sockets = value;
    else if (std::strcmp(argv[i], "--image-kib") == 0)
      options.image_kib = value;
    else
      return std::nullopt;
  }
  if (argc % 2 == 0) return std::nullopt;
  return options;
}

// The late firings of a 1 ms timer on the window's thread: how long its event loop was away.
class StallProbe : public QObject {
 public:
  StallProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, [this] {
      const qint64 now = clock_.nsecsElapsed();
      if (last_ >= 0) longest_ = std::max(longest_, now - last_ - 1'000'000);
      last_ = now;
    });
  }
  void Start() {
    longest_ = 0;
    last_ = -1;
    clock_.start();
    timer_.start();
  }
  double StopMs() {
    timer_.stop();
    return static_cast<double>(longest_) / 1e6;
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = -1;
  qint64 longest_ = 0;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The durations of the chips the log holds from line `first` on; how many lines it holds. A chip
// that did not pass is printed.
std::size_t ReadDurations(const std::filesystem::path& log, std::size_t first,
                          std::vector<double>& seconds, bool& all_passed) {
  std::ifstream in(log);
  std::size_t line_number = 0;
  for (std::string line; std::getline(in, line); ++line_number) {
    if (line_number < first) continue;
    const nlohmann::json record = nlohmann::json::parse(line);
    if (record["result"] != "pass") {
      all_passed = false;
      std::printf("  window: %s %s at %s: %s\n", record["port"].get<std::string>().c_str(),
                  record["result"].get<std::string>().c_str(),
                  record["step"].get<std::string>().c_str(), record.value("error", "").c_str());
    }
    seconds.push_back(record["duration_s"].get<double>());
  }
  return line_number;
}

// The processor time of the calling thread.
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One round through the window's Start. `start_ms`: how long Start held the window's thread
// (the image is loaded and the records opened off it); `stall_ms`: the longest stall while
// the job began and the round ran.
// `cpu_share`: the processor time of the window's thread over the round's wall time.
bool RunWindowRound(qt::ProductionWindow& window, StallProbe& probe, double& start_ms,
                    double& stall_ms, double& cpu_share) {
  QEventLoop until_round_ends;
  QObject::connect(&window, &qt::ProductionWindow::RoundEnded, &until_round_ends,
                   &QEventLoop::quit);
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &until_round_ends, &QEventLoop::quit);
  QElapsedTimer start;
  start.start();
  const double cpu_before = ThreadCpuSeconds();
  window.OnStart();
  start_ms = static_cast<double>(start.nsecsElapsed()) / 1e6;
  probe.Start();
  // A job's first Start begins the job off the window's thread; its round starts once it has.
  QElapsedTimer begun;
  begun.start();
  while (!window.RoundRunning() && begun.elapsed() < 60 * 1000) {
    QEventLoop pause;
    QTimer::singleShot(2, &pause, &QEventLoop::quit);
    pause.exec();
  }
  if (!window.RoundRunning()) return false;
  limit.start(10 * 60 * 1000);
  until_round_ends.exec();
  stall_ms = probe.StopMs();
  cpu_share = (ThreadCpuSeconds() - cpu_before) / (static_cast<double>(start.nsecsElapsed()) / 1e9);
  return !window.RoundRunning();
}

int Main(const Options& options) {
  RoundSetup setup;
  setup.sockets = options.sockets;
  setup.code_size = options.image_kib * 1024;
  const double floor_s =
      std::chrono::duration<double>(UpdateFloor(LineModel::Of(setup.chip), setup.code_size).Total())
          .count();
  RoundFixture fixture(setup);
  if (!fixture.Error().empty()) {
    std::printf("no fixture: %s\n", fixture.Error().c_str());
    return 1;
  }
  ProductionSettings settings;
  settings.code_file = (fixture.Folder() / "code.bin").string();
  settings.part = setup.part;
  for (std::size_t n = 1; n <= options.sockets; ++n)
    settings.sockets.push_back("COM" + std::to_string(n));
  const std::filesystem::path log = fixture.Folder() / "window.jsonl";
  settings.log = log.string();
  settings.sound = false;
  std::string error;
  if (!SaveProductionSettings(fixture.Folder(), settings, error)) {
    std::printf("no settings: %s\n", error.c_str());
    return 1;
  }
  qt::ProductionWindow window(Environment{fixture.Folder(), {}});
  window.show();
  StallProbe probe;
  std::optional<BusyLoad> busy;
  if (options.busy) busy.emplace(LoopsPerCore(), options.session);
  std::printf("%zu sockets, %u KiB, floor %.3f s; %u rounds each way, alternating; %s\n",
              options.sockets, options.image_kib, floor_s, options.rounds,
              !busy ? "idle"
              : options.session == BusySession::kApart
                  ? "beside one busy loop per core, each its own session"
                  : "beside one busy loop per core");
  PrintLoad();

  std::vector<double> engine_ratios;
  std::vector<double> window_ratios;
  std::vector<double> stalls;
  bool all_passed = true;
  std::size_t log_lines = 0;
  for (unsigned round = 0; round < options.rounds; ++round) {
    const TimedRound alone = fixture.Run();
    all_passed = all_passed && alone.Passed();
    for (std::size_t socket = 0; socket < alone.sockets.size(); ++socket) {
      if (!alone.sockets[socket].why.empty())
        std::printf("  engine: COM%zu %s\n", socket + 1, alone.sockets[socket].why.c_str());
    }
    for (const SocketRun& socket : alone.sockets)
      engine_ratios.push_back(std::chrono::duration<double>(socket.duration).count() / floor_s);
    double start_ms = 0;
    double stall_ms = 0;
    double cpu_share = 0;
    if (!RunWindowRound(window, probe, start_ms, stall_ms, cpu_share)) {
      std::printf("the window's round did not end\n");
      return 1;
    }
    for (const std::string& line : fixture.SkipChipRuns())
      std::printf("  window's chip %s\n", line.c_str());
    std::vector<double> seconds;
    log_lines = ReadDurations(log, log_lines, seconds, all_passed);
    for (const double s : seconds)
      window_ratios.push_back(s / floor_s);
    stalls.push_back(stall_ms);
    std::printf(
        "round %u: engine median %.4f x floor; window median %.4f x floor, Start took %.1f ms, "
        "longest stall during the round %.2f ms, its thread busy %.1f %% of the round\n",
        round + 1, Median(engine_ratios), Median(window_ratios), start_ms, stall_ms,
        cpu_share * 100.0);
    std::fflush(stdout);
  }
  const double longest = *std::max_element(stalls.begin(), stalls.end());
  const double engine = Median(engine_ratios);
  const double shown = Median(window_ratios);
  const double apart = std::abs(shown / engine - 1.0);
  std::printf("Longest stall of the window's thread: %.2f ms (goal <= %.0f ms)\n", longest,
              kStallGoalMs);
  std::printf(
      "Median chip: window %.4f, engine alone %.4f x floor: %.2f %% apart (goal <= %.0f "
      "%%)\n",
      shown, engine, apart * 100.0, kRatioGoal * 100.0);
  const bool met = all_passed && longest <= kStallGoalMs && apart <= kRatioGoal;
  std::printf("Goal: %s%s\n", met ? "MET" : "NOT MET", all_passed ? "" : " (a chip failed)");
  return met ? 0 : 1;
}

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
  const std::optional<velmora::bench::Options> options = velmora::bench::ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: production_window_bench [--rounds N] [--sockets N] "
                 "[--image-kib K] [--busy | --busy-apart]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return velmora::bench::Main(*options);
}
