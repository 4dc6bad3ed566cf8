#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "app/process_signals.h"

namespace velmora {
namespace {

sigset_t EndRequests() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

// Waits for the signals with sigwait(): no work inside a signal handler, no call interrupted
// with EINTR anywhere else in the program.
struct ProcessSignals::Watcher {
  std::atomic<bool> closing{false};
  std::thread thread;
};

ProcessSignals::ProcessSignals() {
  const sigset_t set = EndRequests();
  if (const int error = pthread_sigmask(SIG_BLOCK, &set, nullptr); error != 0) {
    std::fprintf(stderr, "velmora: cannot take over the end signals (error %d)\n", error);
    return;
  }
  ok_ = true;
  watcher_ = std::make_unique<Watcher>();
  watcher_->thread = std::thread([this, set] {
    int signal = 0;
    while (sigwait(&set, &signal) == 0 && !watcher_->closing.load())
      Deliver(signal);
  });
}

ProcessSignals::~ProcessSignals() {
  if (!watcher_) return;
  // Wake the watcher with a signal of its own set; it sees that we are closing and ends. The
  // signal can fail to go only to a watcher that has ended already, and then the join returns
  // at once. The signals stay blocked: one that comes now is the process's last moment anyway,
  // and it ends with the exit status the program chose.
  watcher_->closing.store(true);
  (void)pthread_kill(watcher_->thread.native_handle(), SIGTERM);
  watcher_->thread.join();
}

void IgnoreBrokenPipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (sigaction(SIGPIPE, &ignore, nullptr) != 0) std::perror("velmora: SIGPIPE");
}

}  // namespace velmora
