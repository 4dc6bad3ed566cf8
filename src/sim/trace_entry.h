#pragma once

#include <cstdint>
#include <vector>

namespace velmora::sim {

enum class Direction {
  kToChip,  // written by the host; '>' in a trace
  kToHost,  // sent by the chip; '<' in a trace
};

// One byte on the line. The time is the moment the byte passed the pseudo-terminal, in
// microseconds since the run began: when the simulator read it from the host, or when it
// handed it to the host. The rate is the one the wire model gave the byte.
struct TraceEntry {
  Direction direction = Direction::kToChip;
  std::int64_t time_us = 0;
  std::uint8_t value = 0;
  std::uint32_t baud = 0;

  bool operator==(const TraceEntry&) const = default;
};

using Transcript = std::vector<TraceEntry>;

}  // namespace velmora::sim
