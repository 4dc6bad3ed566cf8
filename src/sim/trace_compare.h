#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/trace_entry.h"

namespace velmora::sim {

struct TraceCompareOptions {
  // Unset: times are not compared. Set: each entry's time, counted from its own transcript's
  // first entry, may differ from the expected one by this much.
  std::optional<std::int64_t> time_tolerance_us;
  bool compare_baud = true;
};

struct TraceComparison {
  bool same = true;
  std::string difference;  // the first difference, for a test's failure message
};

// Compares direction and value of every byte, in order, and by the options also rate and time.
[[nodiscard]] TraceComparison CompareTraces(const Transcript& expected, const Transcript& actual,
                                            const TraceCompareOptions& options = {});

}  // namespace velmora::sim
