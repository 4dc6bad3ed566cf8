#pragma once

#include "serial/port_error.h"

namespace velmora::posix {

// USB serial adapters hold received bytes back for up to 16 ms to fill a USB packet; with the
// driver's low-latency flag they pass each reply on at once, which makes programming several
// times faster. The flag outlives our descriptor, so it is put back as found on close.
class LowLatency {
 public:
  // Asks for the flag where the driver has it. Getting it is only a speed-up: a driver without
  // it (a pseudo-terminal, an on-board UART) or one that refuses it is no failure.
  void Request(int fd);
  // Clears the flag again if Request set it.
  [[nodiscard]] bool Restore(int fd, PortError& error);

 private:
  bool set_by_us_ = false;
};

}  // namespace velmora::posix
