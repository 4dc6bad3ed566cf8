#pragma once

#include <cstdint>
#include <string>

#include "phase_times.h"
#include "sim/sim_options.h"

namespace velmora::bench {

// The line and the chip as the simulator is told to model them.
struct LineModel {
  std::uint32_t detect_baud = 0;  // before the baud code
  std::uint32_t baud = 0;         // after it
  Nanos latency{};                // the adapter holds each of the chip's bytes this long
  Nanos erase_time{};
  Nanos block_time{};

  [[nodiscard]] static LineModel Of(const sim::SimOptions& options);
  // One byte on the line (bits per byte / rate), as the wire model reckons it.
  [[nodiscard]] Nanos ByteTime() const;
  [[nodiscard]] Nanos DetectByteTime() const;
};

// The least time an Update run of `code_size` bytes can take: the pauses the protocol mandates,
// plus the wire and chip time that its exchange order leaves no room to overlap. No preparation
// time: reading the file and the settings is the program's own cost.
[[nodiscard]] PhaseTimes UpdateFloor(const LineModel& line, std::uint32_t code_size);

// One block exchange of n data bytes, term by term.
struct BlockTerms {
  Nanos ack{};      // from the command handed over to the ack readable (within `command`)
  Nanos command{};  // from the command to the length byte
  Nanos length{};   // from the length byte to the data
  Nanos tail{};     // from the data to the status readable
  [[nodiscard]] Nanos Total() const { return command + length + tail; }
};
[[nodiscard]] BlockTerms BlockFloor(const LineModel& line, std::uint32_t n);

// Detection when nothing answers: the DTR pulse and every probe's full read time-out.
[[nodiscard]] Nanos SilentDetectionFloor();

// The formulas above, with the values of `line` put in, as lines of text for the report.
[[nodiscard]] std::string FloorFormula(const LineModel& line);

}  // namespace velmora::bench
