/*
 * Polls the condition between passes of the Qt event loop, checking it before the deadline.
 */
#include "event_wait.h"

#include <QCoreApplication>

namespace velmora::bench {

bool SpinEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // Reached only while `done` is false, so a condition already true succeeds even with a limit
    // of zero.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return true;
}

}  // namespace velmora::bench
