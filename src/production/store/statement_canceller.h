#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace velmora {

// Ends, at another thread's word, the statement a database connection runs, once that
// statement has run long enough to be taken for one that waits for another connection's lock.
// The records' statements that wait for nobody take milliseconds: one that is still running
// after the grace is waiting, and one that ends within it (a chip's record at a Stop) is kept.
// The cancel is sent from a thread of its own, so that Cancel returns at once even when the
// server is slow to answer.
class StatementCanceller {
 public:
  // Asks the server to end the statement running now; false, with why in `error`, when the
  // request could not be sent.
  using Send = std::function<bool(std::string& error)>;

  StatementCanceller(Send send, std::chrono::milliseconds grace);
  ~StatementCanceller();  // waits for a cancel being sent
  StatementCanceller(const StatementCanceller&) = delete;
  StatementCanceller& operator=(const StatementCanceller&) = delete;

  // Marks one statement, on the connection's own thread, from before it is sent until its
  // answer came.
  class Running {
   public:
    explicit Running(StatementCanceller& canceller) : canceller_(canceller) { canceller_.Began(); }
    ~Running() { canceller_.Ended(); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    StatementCanceller& canceller_;
  };

  // From any thread: ends the statement running now once it has run the grace; later ones are
  // the connection's to limit.
  void Cancel() noexcept;
  [[nodiscard]] bool Cancelled() const noexcept { return cancelled_; }
  // Why the cancel could not be sent; empty when it was, or was not needed.
  [[nodiscard]] std::string Failure() const;

 private:
  void Began();
  void Ended() noexcept;
  void CancelWhenOverdue(std::uint64_t statement, std::chrono::steady_clock::time_point began);

  const Send send_;
  const std::chrono::milliseconds grace_;
  std::atomic<bool> cancelled_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // a statement ended, or the canceller closes
  bool running_ = false;
  bool closing_ = false;
  std::uint64_t statements_ = 0;  // begun so far
  std::chrono::steady_clock::time_point began_;
  std::string failure_;
  std::thread sender_;  // for the statement that ran when Cancel came
};

}  // namespace velmora
