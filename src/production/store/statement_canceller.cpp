/*
 * Sends a cancel for a statement that outlasts its grace. Began and Ended record under the mutex
 * what runs; the first Cancel, if a statement is running, starts a thread that sleeps until that
 * statement ends, the canceller closes or the grace is over, and only in the last case sends.
 */
#include "production/store/statement_canceller.h"

#include <system_error>
#include <utility>

namespace velmora {

StatementCanceller::StatementCanceller(Send send, std::chrono::milliseconds grace)
    : send_(std::move(send)), grace_(grace) {}

StatementCanceller::~StatementCanceller() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  // Joined with the mutex released, since the sender needs it to wake and see closing_.
  if (sender_.joinable()) sender_.join();
}

void StatementCanceller::Began() {
  const std::lock_guard lock(mutex_);
  ++statements_;
  running_ = true;
  began_ = std::chrono::steady_clock::now();
}

void StatementCanceller::Ended() noexcept {
  {
    const std::lock_guard lock(mutex_);
    running_ = false;
  }
  changed_.notify_all();
}

void StatementCanceller::Cancel() noexcept {
  const std::lock_guard lock(mutex_);
  // Only the first call gets past the exchange, so sender_ is assigned at most once.
  if (cancelled_.exchange(true) || !running_) return;
  try {
    sender_ = std::thread(&StatementCanceller::CancelWhenOverdue, this, statements_, began_);
  } catch (const std::system_error& e) {
    failure_ = std::string("no thread to send it from: ") + e.what();
  }
}

std::string StatementCanceller::Failure() const {
  const std::lock_guard lock(mutex_);
  return failure_;
}

void StatementCanceller::CancelWhenOverdue(std::uint64_t statement,
                                           std::chrono::steady_clock::time_point began) {
  std::unique_lock lock(mutex_);
  // The grace counts from the statement's start: with 500 ms, one already running for 200 ms gets
  // 300 more. The number tells a later statement from this one.
  const bool over = changed_.wait_until(
      lock, began + grace_, [&] { return closing_ || !running_ || statements_ != statement; });
  if (over) return;
  // The statement's end must not wait for the server's answer to the cancel.
  lock.unlock();
  std::string error;
  if (send_(error)) return;
  lock.lock();
  failure_ = error;
}

}  // namespace velmora
