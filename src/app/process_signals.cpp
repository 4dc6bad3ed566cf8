// The platform-neutral half of ProcessSignals: who hears of a signal, and the names.
#include "app/process_signals.h"

#include <csignal>

namespace velmora {

void ProcessSignals::SetHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
  // The handler runs under the mutex, here and in Deliver, so replacing it waits for a call in
  // progress.
  if (handler_ && undelivered_) {
    const int signal = *undelivered_;
    undelivered_.reset();
    handler_(signal);
  }
}

std::optional<int> ProcessSignals::First() const {
  std::lock_guard lock(mutex_);
  return first_;
}

void ProcessSignals::Deliver(int signal) {
  std::lock_guard lock(mutex_);
  if (!first_) first_ = signal;
  if (handler_) {
    handler_(signal);
  } else {
    // Only the latest waiting signal is kept: SIGINT then SIGTERM with no handler hands over
    // SIGTERM alone, while First() still gives SIGINT.
    undelivered_ = signal;
  }
}

int ExitStatusForSignal(int signal) {
  return 128 + signal;
}

std::string SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
#ifdef SIGHUP
    case SIGHUP:
      return "SIGHUP";
#endif
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace velmora
