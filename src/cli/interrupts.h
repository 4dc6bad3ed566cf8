#pragma once

#include <functional>
#include <mutex>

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
      return;
    }
    first_.Request(signal);
    const std::lock_guard lock(mutex_);
    if (on_first_) on_first_();
  }
  // `call` runs on the signal watcher's thread at the first request (at once, when it came
  // already), until it is replaced; an empty one runs nothing. It must return quickly. A hook on
  // the requests, not a change of them: the commands that see the requests read-only may set it.
  void WhenFirst(std::function<void()> call) const {
    const std::lock_guard lock(mutex_);
    on_first_ = std::move(call);
    if (on_first_ && first_.Requested()) on_first_();
  }
  [[nodiscard]] const StopRequest& First() const { return first_; }
  [[nodiscard]] const StopRequest& Second() const { return second_; }

 private:
  StopRequest first_;
  StopRequest second_;
  mutable std::mutex mutex_;  // over on_first_
  mutable std::function<void()> on_first_;
};

}  // namespace velmora::cli
