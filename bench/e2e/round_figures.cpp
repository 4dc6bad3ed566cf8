/*
 * Gathers the timed rounds of a socket count into sample lists and turns these into ranges, ratios
 * and rates for the report. CountFigures::Add fills the lists, which RangeOf and AloneMedian later
 * reduce.
 */
#include "round_figures.h"

#include "spread.h"

namespace velmora::bench {

Range RangeOf(std::vector<Nanos> samples) {
  const Spread spread = SpreadOf(samples);  // sorts the copy
  if (samples.empty()) return {};
  return {samples.front(), spread.median, samples.back()};
}

void CountFigures::Add(const TimedRound& round) {
  ++rounds;
  for (const SocketRun& socket : round.sockets) {
    if (socket.result != ChipResult::kPass || !socket.image_matches) {
      ++failed_chips;
      continue;
    }
    durations.push_back(socket.duration);
    host_cpu.push_back(socket.host_cpu);
  }
  // Returns before the divisions below, whose count would be zero.
  if (round.sockets.empty()) return;
  const auto count = static_cast<std::int64_t>(round.sockets.size());
  // Added even when a chip of the round failed, unlike the chip times above.
  walls.push_back(round.wall);
  process_cpu.push_back(round.process_cpu / count);
  rest_cpu.push_back((round.process_cpu - round.HostCpu()) / count);
}

std::optional<Nanos> AloneMedian(const std::vector<CountFigures>& counts) {
  for (const CountFigures& count : counts) {
    if (count.sockets == 1 && !count.durations.empty()) return RangeOf(count.durations).median;
  }
  return std::nullopt;
}

double Ratio(Nanos time, Nanos base) {
  return base.count() > 0 ? static_cast<double>(time.count()) / static_cast<double>(base.count())
                          : 0.0;
}

double ChipsPerHour(std::size_t sockets, Nanos wall) {
  const double seconds = Millis(wall) / 1e3;
  // 8 sockets in a wall of 4 s give 8 * 3600 / 4 = 7200.
  return seconds > 0 ? static_cast<double>(sockets) * 3600.0 / seconds : 0.0;
}

}  // namespace velmora::bench
