// Production rounds against simulated chips: one image programmed into a chip on every socket at
// once by the production engine (Station::RunRound, a thread per socket), each chip's
// time set against the least time the protocol allows and against a socket running alone:
//
//   sockets  1, 2, 4 and 8, each socket a sim::Simulator of this process behind ports/COMn of a
//            scratch folder, the wire model on, 115200 baud, a 128 KiB image (KX111)
//   rounds   3 per socket count; a round of 128 KiB takes about 19 s
//   busy     beside busy loops (one per core with --busy), as a machine that runs something else;
//            forked into this program's session, or with --busy-apart each in a session of its
//            own, as a program started from another terminal (the scheduler shares the processor
//            between sessions first)
//
// production_round_bench [--sockets 1,2,4,8] [--rounds N] [--busy] [--busy-loops N]
//                        [--busy-apart] [--image-kib K] [--chip-timer fine|default]
// The goal: with 8 sockets every chip within 1.05 x its floor and 1.02 x the median run alone.
// Prints MET or NOT MET; exits 0 only when every chip passed and the goal was met.
#include <cstdio>
#include <optional>
#include <vector>

#include "bench_report.h"
#include "busy_load.h"
#include "round_bench_options.h"
#include "round_figures.h"
#include "round_report.h"
#include "run_floor.h"
#include "timed_round.h"

namespace velmora::bench {
namespace {

constexpr RoundGoal kGoal{};

// Every round of one socket count on one fixture: the job is loaded once and its chips serve one
// round after another, as on a production line.
CountFigures RunCount(RoundSetup setup, std::size_t sockets, std::uint32_t rounds, Nanos floor,
                      std::optional<Nanos> alone) {
  setup.sockets = sockets;
  std::printf("== %zu socket(s) ==\n", sockets);
  CountFigures figures;
  figures.sockets = sockets;
  RoundFixture fixture(setup);
  if (!fixture.Error().empty()) {
    std::printf("  no rounds: %s\n", fixture.Error().c_str());
    return figures;
  }
  for (std::uint32_t r = 0; r < rounds; ++r) {
    PrintLoad();
    const TimedRound round = fixture.Run();
    PrintRound(round, rounds, floor);
    figures.Add(round);
  }
  PrintCount(figures, floor, alone);
  return figures;
}

// Every socket count in turn, the run alone first; false when a chip did not pass or the goal
// was missed.
bool RunAll(const RoundBenchOptions& options) {
  RoundSetup setup;
  setup.code_size = options.image_kib * 1024;
  setup.fine_chip_timer = options.fine_chip_timer;
  const Nanos floor = UpdateFloor(LineModel::Of(setup.chip), setup.code_size).Total();
  PrintSetup(setup, options.busy_loops, options.busy_session, floor);
  std::optional<BusyLoad> load;
  if (options.busy_loops > 0) {
    load.emplace(options.busy_loops, options.busy_session);
    if (load->Running() != options.busy_loops) return false;
  }
  std::vector<CountFigures> counts;
  bool all_passed = true;
  for (const std::size_t sockets : options.sockets) {
    counts.push_back(RunCount(setup, sockets, options.rounds, floor, AloneMedian(counts)));
    all_passed = all_passed && counts.back().failed_chips == 0 && !counts.back().walls.empty();
  }
  PrintSummary(counts, floor);
  const bool met = PrintGoal(counts, floor, kGoal);
  return all_passed && met;
}

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
  const std::optional<velmora::bench::RoundBenchOptions> options =
      velmora::bench::ParseRoundBenchOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: %s [--sockets 1,2,4,8] [--rounds N] [--busy] [--busy-loops N] "
                 "[--busy-apart] [--image-kib K] [--chip-timer fine|default]\n",
                 argc > 0 ? argv[0] : "production_round_bench");
    return 2;
  }
  return velmora::bench::RunAll(*options) ? 0 : 1;
}
