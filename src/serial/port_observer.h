#pragma once

#include <cstdint>
#include <span>

namespace velmora {

// Sees every byte that passes the open port, in order: for a trace of a run. It is called on the
// thread of the transfer, right after the byte was taken or read, so it must be quick.
class PortObserver {
 public:
  virtual ~PortObserver() = default;
  virtual void BytesWritten(std::span<const std::uint8_t> bytes) = 0;
  virtual void ByteRead(std::uint8_t byte) = 0;
};

}  // namespace velmora
