/*
 * Reduces a set of durations to count, median, least and greatest, and prints them in
 * milliseconds.
 */
#include "figures.h"

#include <cstdio>
#include <string>

#include "spread.h"

namespace velmora::bench {

Figures FiguresOf(std::vector<Nanos> samples) {
  const Spread spread = SpreadOf(samples);  // sorts the copy
  Figures figures;
  figures.count = spread.count;
  // Without samples the zero figures are returned here, since front() and back() need at least one
  // element.
  if (samples.empty()) return figures;
  figures.median = spread.median;
  // The ends are the extremes only because SpreadOf has sorted `samples` by now.
  figures.min = samples.front();
  figures.max = samples.back();
  return figures;
}

void PrintFigures(std::string_view label, const Figures& figures) {
  std::printf("  %-40s median %9.3f ms  min %9.3f ms  max %9.3f ms  (%zu runs)\n",
              std::string(label).c_str(), Millis(figures.median), Millis(figures.min),
              Millis(figures.max), figures.count);
}

void PrintSamples(std::string_view label, const std::vector<Nanos>& samples) {
  std::printf("  %s ms:", std::string(label).c_str());
  for (const Nanos sample : samples)
    std::printf(" %.3f", Millis(sample));
  std::printf("\n");
}

}  // namespace velmora::bench
