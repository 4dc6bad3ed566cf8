// velmora-sim: the chip's boot loader on a pseudo-terminal, for trying the tool without a chip.
#include <cstdio>
#include <iostream>
#include <string>

#include "sim/run_files.h"
#include "sim/signal_watch.h"
#include "sim/sim_command_line.h"
#include "sim/sim_texts.h"
#include "sim/simulator.h"

namespace velmora::sim {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // could not serve, or could not write an output file
constexpr int kExitUsage = 2;

// The main thread waits for runs in slices of this, and looks in between whether serving ended.
constexpr std::chrono::milliseconds kWaitSlice(200);

void ShowDevice(const std::string& path, const SimCommandLine& line) {
  std::cout << path << "\n";
  if (!line.options.link.empty()) {
    std::cout << line.options.link.string() << texts::kLinkArrow << path << "\n";
  }
  std::cout << std::flush;
}

void ShowChip(const SimOptions& options) {
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(options.baud_code));
  std::cout << texts::kChipLinePrefix << code << " (" << wire::BaudOfCode(options.baud_code)
            << " baud)" << texts::kFaultsPrefix << DescribeFaults(options.faults) << std::endl;
}

[[nodiscard]] bool SaveRun(const SimCommandLine& line, const RunReport& run) {
  std::string error;
  const bool saved = (line.image_out.empty() || WriteImageFile(line.image_out, run, error)) &&
                     (line.trace_out.empty() || WriteTraceFile(line.trace_out, run, error));
  if (!saved) std::cerr << texts::kErrorPrefix << error << std::endl;
  return saved;
}

// Serves runs until one ended (all of them with --forever) or a signal stops it.
[[nodiscard]] int Serve(const SimCommandLine& line) {
  Simulator simulator(line.options);
  const SignalWatch signals([&simulator] { simulator.RequestStop(); });
  std::string error;
  if (!signals.ok() || !simulator.Start(error)) {
    std::cerr << texts::kErrorPrefix << (signals.ok() ? error : "cannot block signals") << "\n";
    return kExitFailure;
  }
  ShowDevice(simulator.SlavePath(), line);
  ShowChip(line.options);
  bool saved = true;
  while (simulator.Serving()) {
    if (const std::optional<RunReport> run = simulator.WaitForRunEnd(kWaitSlice)) {
      std::cout << FormatRunSummary(*run) << std::endl;
      saved = SaveRun(line, *run) && saved;
      if (!line.forever) break;
      // After a hang-up the device is a new one, even when it got the old name back.
      if (run->end == RunEnd::kHungUp) ShowDevice(simulator.SlavePath(), line);
    }
  }
  simulator.Stop();
  // A run that the stop cut short is still worth its line.
  while (const std::optional<RunReport> run = simulator.WaitForRunEnd({})) {
    std::cout << FormatRunSummary(*run) << std::endl;
    saved = SaveRun(line, *run) && saved;
  }
  if (!simulator.Error().empty()) {
    std::cerr << texts::kErrorPrefix << simulator.Error() << std::endl;
    return kExitFailure;
  }
  return saved ? kExitOk : kExitFailure;
}

}  // namespace
}  // namespace velmora::sim

int main(int argc, char** argv) {
  using namespace velmora::sim;
  CLI::App app{std::string(texts::kDescription), "velmora-sim"};
  app.set_version_flag("--version", "velmora-sim " VELMORA_VERSION);
  SimCommandLineParser parser(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version print their text and succeed; every other parse error is a usage
    // error.
    return app.exit(error) == 0 ? kExitOk : kExitUsage;
  }
  return Serve(parser.Finish());
}
