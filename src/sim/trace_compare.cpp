/*
 * Walks two transcripts in step up to the end of the shorter one and stops at the first entry that
 * differs. They count as the same only if the walk gets through and the sizes agree. Otherwise the
 * index where it stopped picks the entries that the message shows.
 */
#include "sim/trace_compare.h"

#include <algorithm>
#include <cstdlib>

#include "sim/trace_format.h"

namespace velmora::sim {
namespace {

[[nodiscard]] std::int64_t Offset(const Transcript& transcript, std::size_t i) {
  return transcript[i].time_us - transcript.front().time_us;
}

[[nodiscard]] bool EntriesMatch(const Transcript& expected, const Transcript& actual, std::size_t i,
                                const TraceCompareOptions& options) {
  const TraceEntry& want = expected[i];
  const TraceEntry& got = actual[i];
  if (want.direction != got.direction || want.value != got.value) return false;
  if (options.compare_baud && want.baud != got.baud) return false;
  if (!options.time_tolerance_us) return true;
  // Each side counts from its own first entry, so a constant delay cancels out: times 100 and 350
  // against 900 and 1160 give offsets 250 and 260, which a tolerance of 10 accepts.
  return std::llabs(Offset(expected, i) - Offset(actual, i)) <= *options.time_tolerance_us;
}

[[nodiscard]] std::string Describe(const Transcript& transcript, std::size_t i) {
  // The index is past the end when the shorter transcript matched as far as it went.
  return i < transcript.size() ? "'" + FormatTraceLine(transcript[i]) + "'" : "nothing";
}

}  // namespace

TraceComparison CompareTraces(const Transcript& expected, const Transcript& actual,
                              const TraceCompareOptions& options) {
  const std::size_t common = std::min(expected.size(), actual.size());
  std::size_t i = 0;
  while (i < common && EntriesMatch(expected, actual, i, options))
    ++i;
  if (i == common && expected.size() == actual.size()) return {};
  return {false, "entry " + std::to_string(i) + ": expected " + Describe(expected, i) + ", got " +
                     Describe(actual, i) + " (" + std::to_string(expected.size()) +
                     " entries expected, " + std::to_string(actual.size()) + " recorded)"};
}

}  // namespace velmora::sim
