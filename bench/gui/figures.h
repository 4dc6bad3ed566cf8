#pragma once

#include <string_view>
#include <vector>

#include "phase_times.h"

namespace velmora::bench {

// The middle, the least and the greatest of a set of durations.
struct Figures {
  std::size_t count = 0;
  Nanos median{};
  Nanos min{};
  Nanos max{};
};

[[nodiscard]] Figures FiguresOf(std::vector<Nanos> samples);

// "  <label>  median 12.345 ms  min 11.000 ms  max 13.000 ms  (5 runs)"
void PrintFigures(std::string_view label, const Figures& figures);

// Every sample in the order it was taken: "  <label> ms: 12.345 11.900 ...".
void PrintSamples(std::string_view label, const std::vector<Nanos>& samples);

}  // namespace velmora::bench
