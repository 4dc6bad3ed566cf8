/*
 * Sorts a set of durations and reads its median, percentiles, total and mean from it.
 */
#include "spread.h"

#include <algorithm>

namespace velmora::bench {

Spread SpreadOf(std::vector<Nanos>& samples) {
  Spread spread;
  spread.count = samples.size();
  if (samples.empty()) return spread;
  std::sort(samples.begin(), samples.end());
  // The upper of the two middle samples for an even count: index 2 of 4.
  spread.median = samples[samples.size() / 2];
  spread.p90 = samples[samples.size() * 90 / 100];
  spread.p99 = samples[samples.size() * 99 / 100];
  spread.most = samples.back();
  for (const Nanos sample : samples)
    spread.total += sample;
  spread.mean = spread.total / static_cast<std::int64_t>(samples.size());
  return spread;
}

}  // namespace velmora::bench
