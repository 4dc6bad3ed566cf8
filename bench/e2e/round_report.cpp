/*
 * Prints the benchmark's figures to standard output, from the setup down to the verdict on the
 * goal. PrintSetup and PrintRound work on the setup and on a single round, while PrintCount,
 * PrintSummary and PrintGoal reduce the sample lists of CountFigures with RangeOf. Socket times
 * appear as multiples of the floor that the caller passes in. Nothing is kept between calls, so
 * the ratios compare only if each call gets the same floor.
 */
#include "round_report.h"

#include <algorithm>
#include <cstdio>

#include "run_floor.h"

namespace velmora::bench {
namespace {

double Seconds(Nanos time) {
  return Millis(time) / 1e3;
}

void PrintRatios(const char* label, const TimedRound& round, Nanos floor) {
  std::printf("  %-34s", label);
  for (const SocketRun& socket : round.sockets)
    std::printf(" %.4f", Ratio(socket.duration, floor));
  std::printf("\n");
}

void PrintHostCpu(const TimedRound& round) {
  std::printf("  %-34s", "sockets' threads, processor ms:");
  for (const SocketRun& socket : round.sockets)
    std::printf(" %.1f", Millis(socket.host_cpu));
  std::printf("\n");
}

void PrintFailures(const TimedRound& round) {
  for (std::size_t socket = 0; socket < round.sockets.size(); ++socket) {
    const SocketRun& run = round.sockets[socket];
    // why is empty for a chip that passed with the right image, so a fully passed round prints
    // nothing here. Socket 0 is COM1, the numbering that the fixture gives its ports.
    if (!run.why.empty())
      std::printf("  socket %zu (COM%zu): %s\n", socket, socket + 1, run.why.c_str());
  }
}

// Failed chips count too, and a socket without a record adds its zero duration. A round without
// sockets gives zero.
Nanos Longest(const TimedRound& round) {
  Nanos longest{};
  for (const SocketRun& socket : round.sockets)
    longest = std::max(longest, socket.duration);
  return longest;
}

void PrintRatioRange(const char* label, const Range& range, Nanos base) {
  // No line end here: PrintCount adds either a plain one or the note on the alone median.
  std::printf("  %-34s least %.4f, median %.4f, most %.4f", label, Ratio(range.least, base),
              Ratio(range.median, base), Ratio(range.most, base));
}

void PrintMsRange(const char* label, const Range& range) {
  std::printf("  %-34s least %.1f, median %.1f, most %.1f\n", label, Millis(range.least),
              Millis(range.median), Millis(range.most));
}

}  // namespace

void PrintSetup(const RoundSetup& setup, std::uint32_t busy_loops, BusySession busy_session,
                Nanos floor) {
  const LineModel line = LineModel::Of(setup.chip);
  // Ends in "; " without a line end, and the branch below finishes the line.
  std::printf("production rounds: %u bytes (%s) at %u baud, adapter latency %.1f ms; ",
              setup.code_size, setup.part.c_str(), line.baud, Millis(line.latency));
  if (busy_loops == 0)
    std::printf("idle\n");
  else
    std::printf("beside %u busy loops, %s\n", busy_loops,
                busy_session == BusySession::kApart
                    ? "each a process in a session of its own, as programs of another terminal"
                    : "processes forked into this benchmark's session (its scheduling group)");
  // FloorFormula's text brings its own line ends, so none follows the %s.
  std::printf("  floor of one chip (UpdateFloor, as update_run_bench): %.3f ms\n%s", Millis(floor),
              FloorFormula(line).c_str());
  std::printf(
      "  chips: a sim::Simulator per socket in this process, linked as ports/COMn of a scratch "
      "folder, its wire model timing every byte at the line rate; its thread started %s\n",
      setup.fine_chip_timer ? "under FineTimerScope (timer slack 1 ns), as update_run_bench does"
                            : "at the system's timer slack");
  std::printf(
      "  sockets: Station::RunRound, a thread per socket holding the engine's own "
      "FineTimerScope for its chip; records in memory; an observer that only reads its socket "
      "thread's processor time when the chip has ended\n"
      "  socket time: the record's duration_s (the engine's monotonic clock from before the port "
      "opens to after it closes); round wall: the monotonic clock around RunRound\n"
      "  processor time: the process's (CLOCK_PROCESS_CPUTIME_ID) over RunRound, per socket; a "
      "socket thread's own (CLOCK_THREAD_CPUTIME_ID in OnChipEnded, the record's storing "
      "included); the rest: the process's less the sockets' threads, i.e. the simulators' "
      "threads and the main thread waiting for the round\n");
}

void PrintRound(const TimedRound& round, std::uint32_t rounds, Nanos floor) {
  // Wall less longest is what the engine adds around its slowest socket: a wall of 2.050 s and a
  // longest of 2.000 s print 50.0 ms.
  const Nanos longest = Longest(round);
  std::printf(
      " round %u of %u: wall %.3f s, %.1f chips per hour; longest socket %.3f s, the round "
      "around it %.1f ms; %s\n",
      round.number, rounds, Seconds(round.wall), ChipsPerHour(round.sockets.size(), round.wall),
      Seconds(longest), Millis(round.wall - longest),
      round.Passed() ? "every chip passed with the image" : "NOT every chip passed");
  PrintRatios("socket / floor:", round, floor);
  PrintHostCpu(round);
  // At least 1, since a round that could not be run has no sockets and the divisions below need a
  // divisor.
  const auto count = static_cast<std::int64_t>(std::max<std::size_t>(round.sockets.size(), 1));
  const Nanos rest = round.process_cpu - round.HostCpu();
  std::printf(
      "  processor time: process %.1f ms = %.1f ms per socket; sockets' threads %.1f ms; the rest "
      "%.1f ms = %.1f ms per socket\n",
      Millis(round.process_cpu), Millis(round.process_cpu / count), Millis(round.HostCpu()),
      Millis(rest), Millis(rest / count));
  PrintFailures(round);
  // Shows a round as soon as it is done, even when the output goes to a pipe or file and is
  // buffered.
  std::fflush(stdout);
}

void PrintCount(const CountFigures& count, Nanos floor, std::optional<Nanos> alone) {
  std::printf(" %zu socket(s) over %u round(s): %zu chips passed, %u did not\n", count.sockets,
              count.rounds, count.durations.size(), count.failed_chips);
  // Without a passed chip there are no socket times, and ratios of zero would look like results.
  if (count.durations.empty()) return;
  const Range times = RangeOf(count.durations);
  PrintRatioRange("socket / floor:", times, floor);
  std::printf("\n");
  if (alone) {
    PrintRatioRange("socket / alone:", times, *alone);
    std::printf(" (alone: the 1-socket median, %.3f s)\n", Seconds(*alone));
  } else {
    std::printf("  socket / alone:                    not given: no 1-socket rounds\n");
  }
  std::printf("  %-34s least %.3f, median %.3f, most %.3f\n",
              "socket time, s:", Seconds(times.least), Seconds(times.median), Seconds(times.most));
  // Walls include the rounds with failed chips, so they can cover more rounds than the socket
  // times above.
  const Range walls = RangeOf(count.walls);
  std::printf("  %-34s least %.3f, median %.3f, most %.3f; %.1f chips per hour at the median\n",
              "round wall, s:", Seconds(walls.least), Seconds(walls.median), Seconds(walls.most),
              ChipsPerHour(count.sockets, walls.median));
  PrintMsRange("process processor ms per socket:", RangeOf(count.process_cpu));
  const Range host = RangeOf(count.host_cpu);
  // The percentage sets one median against the other: 5 ms of processor time in a median socket
  // time of 2 s is 0.25 %.
  std::printf("  %-34s least %.1f, median %.1f, most %.1f (%.2f %% of the median socket time)\n",
              "socket thread's processor ms:", Millis(host.least), Millis(host.median),
              Millis(host.most), 100.0 * Ratio(host.median, times.median));
  PrintMsRange("the rest, processor ms per socket:", RangeOf(count.rest_cpu));
  std::fflush(stdout);
}

void PrintSummary(const std::vector<CountFigures>& counts, Nanos floor) {
  // Worked out once for all rows; the first 1-socket row with passed chips shows a median of
  // 1.0000 against it.
  const std::optional<Nanos> alone = AloneMedian(counts);
  std::printf("== every socket count: floor %.3f s", Seconds(floor));
  if (alone) std::printf(", alone %.3f s", Seconds(*alone));
  std::printf(" ==\n");
  // Both heading lines and the rows below share their column widths, so a width changed in one
  // must change in all.
  std::printf("  %7s %6s %6s %8s %8s %8s %8s %8s %9s %9s %9s %9s %9s\n", "sockets", "chips",
              "failed", "/floor", "/floor", "/floor", "/alone", "/alone", "wall s", "chips/h",
              "cpu ms", "host ms", "rest ms");
  std::printf("  %7s %6s %6s %8s %8s %8s %8s %8s %9s %9s %9s %9s %9s\n", "", "", "", "least",
              "median", "most", "median", "most", "median", "median", "/socket", "/socket",
              "/socket");
  for (const CountFigures& count : counts) {
    if (count.durations.empty()) {
      // Zeros would read as figures: a round of failed chips says nothing about the line.
      std::printf("  %7zu %6zu %6u   no chip passed: no figures\n", count.sockets,
                  count.durations.size(), count.failed_chips);
      continue;
    }
    const Range times = RangeOf(count.durations);
    const Nanos wall = RangeOf(count.walls).median;
    std::printf("  %7zu %6zu %6u %8.4f %8.4f %8.4f", count.sockets, count.durations.size(),
                count.failed_chips, Ratio(times.least, floor), Ratio(times.median, floor),
                Ratio(times.most, floor));
    // The dashes fill the same two columns of 8, which keeps the later figures under their
    // headings.
    if (alone)
      std::printf(" %8.4f %8.4f", Ratio(times.median, *alone), Ratio(times.most, *alone));
    else
      std::printf(" %8s %8s", "-", "-");
    std::printf(" %9.3f %9.1f %9.1f %9.1f %9.1f\n", Seconds(wall),
                ChipsPerHour(count.sockets, wall), Millis(RangeOf(count.process_cpu).median),
                Millis(RangeOf(count.host_cpu).median), Millis(RangeOf(count.rest_cpu).median));
  }
}

bool PrintGoal(const std::vector<CountFigures>& counts, Nanos floor, const RoundGoal& goal) {
  std::printf(
      "goal: with %zu sockets every socket within %.2f x its floor and %.2f x the run alone: ",
      goal.sockets, goal.floor_ratio, goal.alone_ratio);
  const std::optional<Nanos> alone = AloneMedian(counts);
  const auto at_goal = std::find_if(counts.begin(), counts.end(), [&](const CountFigures& c) {
    return c.sockets == goal.sockets;
  });
  // All three are needed: rounds at the goal's socket count, a passed chip in them and an alone
  // median to compare with. Short of any, the goal counts as not met rather than as skipped.
  if (at_goal == counts.end() || !alone || at_goal->durations.empty()) {
    std::printf("NOT MET: not judged (needs passed 1-socket and %zu-socket rounds)\n",
                goal.sockets);
    return false;
  }
  // The slowest chip stands for all: if it is within the limits, so is every other passed one.
  const Nanos most = RangeOf(at_goal->durations).most;
  const double to_floor = Ratio(most, floor);
  const double to_alone = Ratio(most, *alone);
  // Failed chips have no entry in durations, so only failed_chips can make them count against the
  // goal. With a floor of 2.000 s, an alone median of 2.040 s and the default goal, a slowest chip
  // of 2.090 s is 1.045 x floor but 1.0245 x alone, above 1.02: not met.
  const bool met =
      at_goal->failed_chips == 0 && to_floor <= goal.floor_ratio && to_alone <= goal.alone_ratio;
  std::printf(
      "%s: the slowest of %zu chips %.3f s = %.4f x floor (%.3f s), %.4f x alone (%.3f s); %u "
      "chips did not pass\n",
      met ? "MET" : "NOT MET", at_goal->durations.size(), Seconds(most), to_floor, Seconds(floor),
      to_alone, Seconds(*alone), at_goal->failed_chips);
  return met;
}

}  // namespace velmora::bench
