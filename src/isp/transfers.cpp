/*
 * Passes the protocol's bytes straight to the port, adding only the check for the ack.
 */
#include "isp/transfers.h"

#include "isp/isp_protocol.h"

namespace velmora {

bool SendByte(SerialPort& port, std::uint8_t byte) {
  return port.WriteComByte(byte);
}

bool SendBlock(SerialPort& port, const std::uint8_t* bytes, std::uint32_t count) {
  return port.WriteComBlock(bytes, count);
}

bool ReceiveByte(SerialPort& port, std::uint8_t& byte) {
  return port.ReadComByte(byte);
}

bool ReceiveAck(SerialPort& port) {
  std::uint8_t byte = 0;
  // A failed read and a wrong byte both give false, so callers cannot tell them apart.
  return ReceiveByte(port, byte) && byte == kAck;
}

}  // namespace velmora
