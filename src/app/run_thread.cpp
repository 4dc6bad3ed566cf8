#include "app/run_thread.h"

#include <utility>

namespace velmora {

RunThread::~RunThread() {
  if (thread_.joinable()) thread_.join();
}

bool RunThread::Start(std::function<void()> work, std::function<void()> ended) {
  if (thread_.joinable()) return false;
  thread_ = std::thread([this, work = std::move(work), ended = std::move(ended)] {
    work();
    // The last thing the thread does: the window's thread joins it, which then ends at once.
    post_([this, ended] {
      thread_.join();
      ended();
    });
  });
  return true;
}

}  // namespace velmora
