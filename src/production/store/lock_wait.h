#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velmora {

// A wait for another connection's lock, taken in short sleeps up to a budget, that another
// thread can end at once. The database asks it between two tries for the lock; it never spins,
// and a cancel wakes its sleep rather than waiting for the slice to run out.
class LockWait {
 public:
  explicit LockWait(std::chrono::milliseconds budget) : budget_(budget) {}
  LockWait(const LockWait&) = delete;
  LockWait& operator=(const LockWait&) = delete;

  // On the waiting thread, `tries` being how many tries for this lock failed before the last:
  // sleeps one slice and says whether to try again. False once the budget is spent, counted
  // from the first try's pause, and at once after Cancel.
  [[nodiscard]] bool Pause(int tries);
  // From any thread: ends a pause in progress and refuses every later one.
  void Cancel() noexcept;
  [[nodiscard]] bool Cancelled() const noexcept { return cancelled_; }
  // Whether a thread sleeps in a pause right now.
  [[nodiscard]] bool Waiting() const noexcept { return waiting_; }

 private:
  static constexpr std::chrono::milliseconds kSlice{10};

  const std::chrono::milliseconds budget_;
  std::mutex mutex_;
  std::condition_variable cancelled_changed_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> waiting_{false};
  std::chrono::steady_clock::time_point first_pause_;  // of the lock waited for now
};

}  // namespace velmora
