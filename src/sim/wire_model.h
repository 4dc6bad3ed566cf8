#pragma once

#include <cstdint>

#include "sim/sim_time.h"

namespace velmora::sim {

struct HostByteTiming {
  SimTime arrival;     // the chip has the whole byte
  std::uint32_t baud;  // the rate it travelled at
};

struct ChipByteTiming {
  SimTime sent;        // the chip's end of the line is free again
  SimTime delivery;    // the host can read the byte: off the line and past the adapter
  std::uint32_t baud;  // the rate it travelled at
};

// The serial line between the host and the chip, which a pseudo-terminal does not have: each
// byte takes 10 bits / baud in either direction, one after another, and a USB adapter may hold
// each byte for the chip back by a fixed latency. All times are absolute, so that waiting for
// many bytes accumulates no error.
class WireModel {
 public:
  explicit WireModel(Nanos adapter_latency) : latency_(adapter_latency) {}

  // A byte of the host's, first seen at `seen`.
  [[nodiscard]] HostByteTiming HostByte(SimTime seen);
  // A byte that the chip can start to send at `ready`.
  [[nodiscard]] ChipByteTiming ChipByte(SimTime ready);
  // From `when` on, both directions run at `baud` (the chip switches after its baud code).
  void SwitchBaud(SimTime when, std::uint32_t baud);

  [[nodiscard]] std::uint32_t BaudAt(SimTime when) const;
  [[nodiscard]] static Nanos ByteTime(std::uint32_t baud);

 private:
  Nanos latency_;
  SimTime to_chip_free_{};  // the host's last byte is off the line
  SimTime to_host_free_{};  // the chip's last byte is off the line
  SimTime switch_at_ = SimTime::max();
  std::uint32_t switched_baud_ = 0;
};

}  // namespace velmora::sim
