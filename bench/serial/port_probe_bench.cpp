// The start-up probe of all 256 port names, as the program runs it: against the machine's own
// default devices (this only opens and closes the /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM*
// that exist), and against a ports/ folder of pseudo-terminals with no default table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/port_probe.h"
#include "serial/com_device.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

constexpr int kPtyCount = 4;

using support::ScratchFolder;

// Probes all 256 names once per iteration and reports how many were found.
void MeasureProbe(benchmark::State& state, const ComPortMapper& mapper) {
  std::size_t found = 0;
  for (auto _ : state) {
    const ComPortList list = EnumerateComPorts(mapper);
    found = list.Count();
    benchmark::DoNotOptimize(found);
  }
  state.counters["ports_found"] = static_cast<double>(found);
}

void BM_ProbeSystemDevices(benchmark::State& state) {
  const ScratchFolder folder;  // no ports/ entries: every name goes to the default table
  MeasureProbe(state, ComPortMapper(folder.path(), SystemDeviceTable()));
}
BENCHMARK(BM_ProbeSystemDevices)->Unit(benchmark::kMillisecond);

void BM_ProbePseudoTerminals(benchmark::State& state) {
  const ScratchFolder folder;
  std::filesystem::create_directory(folder.path() / "ports");
  std::vector<int> masters;
  const auto close_all = [&masters] {
    for (int master : masters)
      ::close(master);
  };
  for (int i = 0; i < kPtyCount; ++i) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master >= 0) masters.push_back(master);
    char name[64];
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
      state.SkipWithError("no pseudo-terminal");
      close_all();
      return;
    }
    std::filesystem::create_symlink(name,
                                    folder.path() / "ports" / ("COM" + std::to_string(i * 3 + 1)));
  }
  MeasureProbe(state, ComPortMapper(folder.path(), {}));
  close_all();
}
BENCHMARK(BM_ProbePseudoTerminals)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
