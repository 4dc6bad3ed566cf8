#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "phase_times.h"
#include "timed_round.h"

namespace velmora::bench {

// Least, median and most of a set of durations.
struct Range {
  Nanos least{};
  Nanos median{};
  Nanos most{};
};

// Zero throughout for no samples.
[[nodiscard]] Range RangeOf(std::vector<Nanos> samples);

// What the rounds of one socket count gave, gathered round by round. Only chips that passed
// with the image count in the times: a failed chip's time says nothing about the line.
struct CountFigures {
  std::size_t sockets = 0;
  std::uint32_t rounds = 0;
  std::uint32_t failed_chips = 0;
  std::vector<Nanos> durations;    // each passed chip's
  std::vector<Nanos> host_cpu;     // each passed chip's socket thread
  std::vector<Nanos> walls;        // each round's
  std::vector<Nanos> process_cpu;  // each round's, per socket
  // Each round's process time less its sockets' threads, per socket: the simulators' threads,
  // and the main thread that waits for the round.
  std::vector<Nanos> rest_cpu;

  void Add(const TimedRound& round);
};

// The median time of a socket running alone: of the 1-socket rounds, when there were any.
[[nodiscard]] std::optional<Nanos> AloneMedian(const std::vector<CountFigures>& counts);

// `time` as a multiple of `base`.
[[nodiscard]] double Ratio(Nanos time, Nanos base);

// Chips per hour of `sockets` chips a round of `wall`.
[[nodiscard]] double ChipsPerHour(std::size_t sockets, Nanos wall);

}  // namespace velmora::bench
