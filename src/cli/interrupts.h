#pragma once

#include "isp/stop_request.h"

namespace velmora::cli {

// The requests to end that reach the program (Ctrl-C, SIGTERM, a closed terminal), told apart
// by their order: a command that programs one chip stops at the first; a production job lets
// its chips in progress finish at the first and stops them at once at the second.
class Interrupts {
 public:
  // From the signal watcher's thread alone.
  void Deliver(int signal) {
    if (first_.Requested()) {
      second_.Request(signal);
    } else {
      first_.Request(signal);
    }
  }
  [[nodiscard]] const StopRequest& First() const { return first_; }
  [[nodiscard]] const StopRequest& Second() const { return second_; }

 private:
  StopRequest first_;
  StopRequest second_;
};

}  // namespace velmora::cli
