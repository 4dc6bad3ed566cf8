#pragma once

#include <linux/serial.h>

#include "serial/port_error.h"

namespace velmora::posix {

// Watches the driver's error counters (TIOCGICOUNT) for a frame, overrun, parity, break or
// buffer-overrun error since the port was opened. Drivers without counters (a
// pseudo-terminal) are not watched; their hang-ups still show in read, write and poll.
class LineErrorWatch {
 public:
  enum class Verdict {
    kClean,      // nothing new
    kLineError,  // a counter rose
    kGone,       // the counters can no longer be read: the device hung up
  };

  // Takes the counters as they stand now.
  void Start(int fd);
  [[nodiscard]] Verdict Check(int fd, PortError& error) const;

 private:
  bool watching_ = false;
  serial_icounter_struct baseline_{};
};

}  // namespace velmora::posix
