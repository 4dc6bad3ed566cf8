#include "run_transcript.h"

#include "expected_trace.h"

namespace velmora::testing {

using sim::Direction;

sim::Transcript ExpectedTranscript(std::uint8_t code, const std::vector<std::uint8_t>& image,
                                   std::size_t probes, bool finish) {
  sim::testing::ExpectedTrace trace;
  trace.Probes(static_cast<int>(probes)).Code(code).Erase().Blocks(image);
  if (finish) trace.Finish();
  return trace.transcript();
}

std::size_t LeadingProbes(const sim::Transcript& transcript) {
  std::size_t n = 0;
  while (n < transcript.size() && transcript[n].direction == Direction::kToChip &&
         transcript[n].value == 0x00) {
    ++n;
  }
  return n;
}

sim::Transcript ProbesInFront(const sim::Transcript& transcript, std::size_t& probes) {
  probes = LeadingProbes(transcript);
  sim::Transcript rest;
  bool erase_seen = false;
  for (std::size_t i = probes; i < transcript.size(); ++i) {
    const sim::TraceEntry& entry = transcript[i];
    const bool host = entry.direction == Direction::kToChip;
    erase_seen = erase_seen || (host && entry.value == 0xC1);
    if (host && entry.value == 0x00 && !erase_seen) {
      ++probes;
    } else {
      rest.push_back(entry);
    }
  }
  sim::Transcript normalized(probes, sim::TraceEntry{Direction::kToChip, 0, 0x00, 9600});
  normalized.insert(normalized.end(), rest.begin(), rest.end());
  return normalized;
}

}  // namespace velmora::testing
