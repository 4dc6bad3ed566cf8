#pragma once

#include <atomic>

namespace velmora {

// A request from outside a programming run that it end early: a signal to the process, a window
// that must go. The run looks at it only between whole exchanges with the chip (before a probe,
// before the erase, before a block), so that the chip is never left holding part of a command
// that it could take the next bytes for. The cause is the requester's own code (a signal
// number); the first request wins.
class StopRequest {
 public:
  // Safe from any thread, a signal watcher's included, any number of times.
  void Request(int cause) {
    int none = 0;
    cause_.compare_exchange_strong(none, cause);
  }
  [[nodiscard]] bool Requested() const { return cause_.load() != 0; }
  // The first request's cause; 0 while none came.
  [[nodiscard]] int Cause() const { return cause_.load(); }

 private:
  std::atomic<int> cause_{0};
};

}  // namespace velmora
