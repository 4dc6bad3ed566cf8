#pragma once

#include <cstdint>

#include "serial/serial_port.h"

namespace velmora {

// The only routes by which the protocol touches the open port. Each gives true on success.

// One byte written.
[[nodiscard]] bool SendByte(SerialPort& port, std::uint8_t byte);
// All `count` bytes written in one write.
[[nodiscard]] bool SendBlock(SerialPort& port, const std::uint8_t* bytes, std::uint32_t count);
// Exactly one byte within the read time-out in force; stored only then.
[[nodiscard]] bool ReceiveByte(SerialPort& port, std::uint8_t& byte);
// One byte within the read time-out, and it is the ack; any other byte is dropped.
[[nodiscard]] bool ReceiveAck(SerialPort& port);

}  // namespace velmora
