#pragma once

#include <cstdint>
#include <span>

#include "sim/trace_entry.h"

namespace velmora::sim::testing {

// Builds the transcript a run should leave, exchange by exchange, with the rate in force:
// 9600 baud until the baud code is out, the code's rate after it. Times stay 0.
class ExpectedTrace {
 public:
  ExpectedTrace& Host(std::uint8_t value);
  ExpectedTrace& Chip(std::uint8_t value);
  ExpectedTrace& Probes(int count = 1);
  ExpectedTrace& Code(std::uint8_t code = 0x73);
  ExpectedTrace& Erase(std::uint8_t status = 0xA5);
  // C2, ack, length, data, sum high and low, status.
  ExpectedTrace& Block(std::span<const std::uint8_t> data, std::uint8_t status = 0xA5);
  // Every block of `image`, each accepted.
  ExpectedTrace& Blocks(std::span<const std::uint8_t> image);
  ExpectedTrace& Finish(std::uint8_t ack = 0x5A);

  [[nodiscard]] const Transcript& transcript() const { return transcript_; }

 private:
  std::uint32_t baud_ = 9600;
  Transcript transcript_;
};

}  // namespace velmora::sim::testing
