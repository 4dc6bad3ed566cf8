#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "busy_load.h"
#include "phase_times.h"
#include "round_figures.h"
#include "timed_round.h"

namespace velmora::bench {

// What the rounds aim at: at this socket count, every chip within these multiples of its floor
// and of the median run alone.
struct RoundGoal {
  std::size_t sockets = 8;
  double floor_ratio = 1.05;
  double alone_ratio = 1.02;
};

// The fixture, the floor and how every figure is measured, once before the rounds.
void PrintSetup(const RoundSetup& setup, std::uint32_t busy_loops, BusySession busy_session,
                Nanos floor);

// One round: its wall time, each socket's time against the floor, the processor time.
void PrintRound(const TimedRound& round, std::uint32_t rounds, Nanos floor);

// One socket count over its rounds: least, median and most of every figure.
void PrintCount(const CountFigures& count, Nanos floor, std::optional<Nanos> alone);

// Every socket count, a line each.
void PrintSummary(const std::vector<CountFigures>& counts, Nanos floor);

// MET or NOT MET, with the figures it was judged on; true when met.
bool PrintGoal(const std::vector<CountFigures>& counts, Nanos floor, const RoundGoal& goal);

}  // namespace velmora::bench
