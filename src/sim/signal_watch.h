#pragma once

#include <pthread.h>

#include <atomic>
#include <functional>
#include <thread>

namespace velmora::sim {

// Turns SIGINT and SIGTERM into a call of `on_signal` on a thread of its own, so that stopping
// needs no global state and no work inside a signal handler. Construct it before any other
// thread, so that every thread inherits the blocked signals.
class SignalWatch {
 public:
  explicit SignalWatch(std::function<void()> on_signal);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  [[nodiscard]] bool ok() const { return ok_; }

 private:
  std::function<void()> on_signal_;
  std::atomic<bool> closing_{false};
  bool ok_ = false;
  std::thread thread_;
};

}  // namespace velmora::sim
