/*
 * Works out when each byte is off the line, keeping a separate busy-until time for each direction.
 */
#include "sim/wire_model.h"

#include <algorithm>

#include "sim/boot_loader_bytes.h"

namespace velmora::sim {

HostByteTiming WireModel::HostByte(SimTime seen) {
  // A byte seen while the previous one is still on the line waits for it.
  const SimTime start = std::max(seen, to_chip_free_);
  const std::uint32_t baud = BaudAt(start);
  to_chip_free_ = start + ByteTime(baud);
  return {to_chip_free_, baud};
}

ChipByteTiming WireModel::ChipByte(SimTime ready) {
  const SimTime start = std::max(ready, to_host_free_);
  const std::uint32_t baud = BaudAt(start);
  to_host_free_ = start + ByteTime(baud);
  return {to_host_free_, to_host_free_ + latency_, baud};
}

void WireModel::SwitchBaud(SimTime when, std::uint32_t baud) {
  switch_at_ = when;
  switched_baud_ = baud;
}

std::uint32_t WireModel::BaudAt(SimTime when) const {
  // Callers pass a byte's start, so one begun before the switch keeps the old rate throughout.
  return when >= switch_at_ ? switched_baud_ : wire::kDetectionBaud;
}

Nanos WireModel::ByteTime(std::uint32_t baud) {
  // At 10 bits and 9600 baud this gives 1041666 ns, the fraction dropped.
  constexpr std::int64_t kBitNanosTimesBaud = std::int64_t{wire::kBitsPerByte} * 1'000'000'000;
  return Nanos(kBitNanosTimesBaud / baud);
}

}  // namespace velmora::sim
