#pragma once

#include <windows.h>

#include "serial/port_error.h"

namespace velmora::win32 {

// Watches the driver's error flags (ClearCommError) for a frame, overrun, parity, break or
// input-buffer overrun error since the port was opened. With fAbortOnError set, such an error
// also aborts every transfer until ClearCommError is called; the watch makes it permanent for
// this handle, as on Linux. A driver whose flags cannot be read is not watched; its failures
// still show in ReadFile and WriteFile.
class LineErrorWatch {
 public:
  enum class Verdict {
    kClean,      // nothing new
    kLineError,  // a flag was set
    kGone,       // the flags can no longer be read: the device went away
  };

  // Clears the flags as they stand now: errors from before us do not concern us.
  void Start(HANDLE handle);
  // Reads and clears the flags.
  [[nodiscard]] Verdict Check(HANDLE handle, PortError& error) const;

 private:
  bool watching_ = false;
};

}  // namespace velmora::win32
