/*
 * Sleeps in slices against one deadline per lock, which try 0 sets anew.
 */
#include "production/store/lock_wait.h"

#include <algorithm>

namespace velmora {

bool LockWait::Pause(int tries) {
  const auto now = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  if (tries == 0) first_pause_ = now;
  const auto give_up = first_pause_ + budget_;
  if (cancelled_ || now >= give_up) return false;
  waiting_ = true;
  // With a budget of 25 ms and instant tries, the sleeps are 10, 10 and 5 ms, then Pause refuses.
  cancelled_changed_.wait_until(lock, std::min(now + kSlice, give_up),
                                [this] { return cancelled_.load(); });
  waiting_ = false;
  return !cancelled_;
}

void LockWait::Cancel() noexcept {
  {
    // Without the mutex, a pause could check the flag, miss the notify and sleep out its slice.
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  cancelled_changed_.notify_all();
}

}  // namespace velmora
