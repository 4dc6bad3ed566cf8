#include "sim/signal_watch.h"

#include <signal.h>

namespace velmora::sim {
namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

SignalWatch::SignalWatch(std::function<void()> on_signal) : on_signal_(std::move(on_signal)) {
  const sigset_t set = StopSignals();
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  ok_ = true;
  thread_ = std::thread([this, set] {
    int signal = 0;
    while (sigwait(&set, &signal) == 0 && !closing_.load())
      on_signal_();
  });
}

SignalWatch::~SignalWatch() {
  if (!thread_.joinable()) return;
  // Wake the watcher with a signal of its own set; it sees that we are closing and ends. The
  // signal can fail to go only to a watcher that has ended already (its sigwait failed), and
  // then the join returns at once.
  closing_.store(true);
  (void)pthread_kill(thread_.native_handle(), SIGTERM);
  thread_.join();
}

}  // namespace velmora::sim
