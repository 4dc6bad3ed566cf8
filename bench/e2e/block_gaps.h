#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "phase_times.h"
#include "run_floor.h"
#include "sim/trace_entry.h"
#include "spread.h"

namespace velmora::bench {

// Where the time of the block exchanges goes, read off the chip's transcript: each stretch
// between two bytes of an exchange against what the line model allows for it. The chip's clock
// stamps a byte of the host's when the simulator read it and a byte of its own when it handed
// it over, so a stretch also holds the simulator's own wake-ups.
enum class Stretch {
  kAck,              // command heard -> ack out; runs during the host's pause after the command
  kCommandToLength,  // command heard -> length heard: pause after the command, the ack read
  kLengthToData,     // length heard -> first data byte heard: pause after the length
  kDataToStatus,     // first data byte heard -> status out: the line, the chip's write
  kStatusToCommand,  // status out -> next command heard: the host's read, its next write
};
inline constexpr std::size_t kStretchCount = 5;

[[nodiscard]] std::string_view StretchName(Stretch stretch);

struct StretchStats {
  Nanos allowed{};  // by the line model, for a full block
  Spread over;      // measured minus allowed, over the exchanges of the run
};

using BlockStretches = std::array<StretchStats, kStretchCount>;

// None when the transcript does not hold a clean run's block exchanges after the erase.
[[nodiscard]] std::optional<BlockStretches> MeasureBlockStretches(const sim::Transcript& transcript,
                                                                  const LineModel& line);

}  // namespace velmora::bench
