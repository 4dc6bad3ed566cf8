// velmora-sim: the boot loader of an 8051-family chip on a pseudo-terminal, for trying the tool
// without a chip; or the chips of a production fixture, one pseudo-terminal each.
#include <cstdio>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "sim/run_files.h"
#include "sim/signal_watch.h"
#include "sim/sim_command_line.h"
#include "sim/sim_output.h"
#include "sim/sim_texts.h"
#include "sim/simulator.h"

namespace velmora::sim {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // could not serve, or could not write an output file
constexpr int kExitUsage = 2;

// A chip's thread waits for runs in slices of this, and looks in between whether serving ended.
constexpr std::chrono::milliseconds kWaitSlice(200);

void ShowDevice(const SimChip& chip, const std::string& path, SimOutput& out) {
  out.Line(chip.name, path);
  if (!chip.options.link.empty()) {
    out.Line(chip.name, chip.options.link.string() + std::string(texts::kLinkArrow) + path);
  }
}

void ShowChip(const SimChip& chip, SimOutput& out) {
  const SimOptions& options = chip.options;
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(options.baud_code));
  std::string text = std::string(texts::kChipLinePrefix) + code + " (" +
                     std::to_string(wire::BaudOfCode(options.baud_code)) + " baud)" +
                     std::string(texts::kFaultsPrefix) + DescribeFaults(options.faults);
  if (!options.run_faults.empty()) {
    text += std::string(texts::kRunFaultsSeparator) + DescribeRunFaults(options.run_faults);
  }
  out.Line(chip.name, text);
}

// The run's line, then its files.
[[nodiscard]] bool ReportRun(const SimChip& chip, const RunReport& run, SimOutput& out) {
  out.Line(chip.name, FormatRunSummary(run));
  std::string error;
  const bool saved = (chip.image_out.empty() || WriteImageFile(chip.image_out, run, error)) &&
                     (chip.trace_out.empty() || WriteTraceFile(chip.trace_out, run, error));
  if (!saved) out.Error(chip.name, error);
  return saved;
}

// Serves one chip's runs until one ended (all of them with --forever) or a signal stopped it.
// False when a file could not be written or the device failed.
[[nodiscard]] bool ServeChip(const SimChip& chip, bool forever, Simulator& simulator,
                             SimOutput& out) {
  bool saved = true;
  while (simulator.Serving()) {
    if (const std::optional<RunReport> run = simulator.WaitForRunEnd(kWaitSlice)) {
      saved = ReportRun(chip, *run, out) && saved;
      if (!forever) break;
      // After a hang-up the device is a new one, even when it got the old name back.
      if (run->end == RunEnd::kHungUp) ShowDevice(chip, simulator.SlavePath(), out);
    }
  }
  simulator.Stop();
  // A run that the stop cut short is still worth its line.
  while (const std::optional<RunReport> run = simulator.WaitForRunEnd({})) {
    saved = ReportRun(chip, *run, out) && saved;
  }
  if (!simulator.Error().empty()) {
    out.Error(chip.name, simulator.Error());
    return false;
  }
  return saved;
}

// Serves every chip, each on a thread of its own, until all have ended. Chips are independent,
// as a fixture's sockets are: one whose device fails leaves the others serving.
[[nodiscard]] int Serve(const SimCommandLine& line) {
  SimOutput out(line.Fixture());
  std::vector<std::unique_ptr<Simulator>> simulators;
  for (const SimChip& chip : line.chips)
    simulators.push_back(std::make_unique<Simulator>(chip.options));
  const SignalWatch signals([&simulators] {
    for (const std::unique_ptr<Simulator>& simulator : simulators)
      simulator->RequestStop();
  });
  if (!signals.ok()) {
    out.Error({}, "cannot block signals");
    return kExitFailure;
  }
  // 1. Every device and link is up before the first is shown: the output then lists them all,
  // and a chip that cannot start leaves no link of the others behind.
  for (std::size_t i = 0; i < simulators.size(); ++i) {
    std::string error;
    if (!simulators[i]->Start(error)) {
      out.Error(line.chips[i].name, error);
      return kExitFailure;
    }
  }
  // 2. Shown in the order of the links.
  for (std::size_t i = 0; i < simulators.size(); ++i) {
    ShowDevice(line.chips[i], simulators[i]->SlavePath(), out);
    ShowChip(line.chips[i], out);
  }
  // 3. Each chip's runs reported as they end, whatever the other chips do meanwhile.
  std::vector<std::future<bool>> chips_served;
  for (std::size_t i = 0; i < simulators.size(); ++i) {
    chips_served.push_back(std::async(std::launch::async, [&line, &simulators, &out, i] {
      return ServeChip(line.chips[i], line.forever, *simulators[i], out);
    }));
  }
  bool served = true;
  for (std::future<bool>& chip_served : chips_served)
    served = chip_served.get() && served;
  return served ? kExitOk : kExitFailure;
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
  SimCommandLine line;
  std::string error;
  if (!parser.Finish(line, error)) {
    std::cerr << texts::kUsagePrefix << error << "\n" << texts::kUsageHint << std::endl;
    return kExitUsage;
  }
  return Serve(line);
}
