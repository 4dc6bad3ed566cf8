#pragma once

#include <atomic>
#include <string>

#include "sim/file_descriptor.h"

namespace velmora::sim {

// Tells the simulator's thread to stop, waking it from any wait: a pipe that becomes readable.
class StopSignal {
 public:
  [[nodiscard]] bool Open(std::string& error);
  // Safe from any thread, any number of times.
  void Raise();
  [[nodiscard]] bool Raised() const { return raised_.load(); }
  // Readable once raised; for poll().
  [[nodiscard]] int fd() const { return read_end_.get(); }

 private:
  FileDescriptor read_end_;
  FileDescriptor write_end_;
  std::atomic<bool> raised_{false};
};

}  // namespace velmora::sim
