#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/trace_entry.h"

namespace velmora::sim {

// One block exchange as it stands in a transcript, by the index of each of its bytes: the
// command, the chip's ack, the length n, the n data bytes, the two sum bytes, the chip's status.
struct BlockExchange {
  std::size_t command = 0;
  std::uint32_t n = 0;

  [[nodiscard]] std::size_t Ack() const { return command + 1; }
  [[nodiscard]] std::size_t Length() const { return command + 2; }
  [[nodiscard]] std::size_t FirstData() const { return command + 3; }
  [[nodiscard]] std::size_t LastData() const { return command + 2 + n; }
  [[nodiscard]] std::size_t SumHigh() const { return command + 3 + n; }
  [[nodiscard]] std::size_t SumLow() const { return command + 4 + n; }
  [[nodiscard]] std::size_t Status() const { return command + 5 + n; }
};

// The index of the erase command: the host's first 0xC1 after the chip's first byte (its baud
// code). None when there is no such byte.
[[nodiscard]] std::optional<std::size_t> EraseCommandAt(const Transcript& transcript);

// The block exchanges after the erase, up to the finish command or the transcript's end. None
// when the erase exchange is missing or a byte stands where no clean exchange has it.
[[nodiscard]] std::optional<std::vector<BlockExchange>> FindBlockExchanges(
    const Transcript& transcript);

}  // namespace velmora::sim
