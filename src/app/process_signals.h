#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velmora {

// The requests to end that a program gets from outside: Ctrl-C, a terminal that closes, a
// session that ends (SIGINT, SIGHUP, SIGTERM; on Windows, Ctrl-C and Ctrl-Break in a console).
// Left to their default, they end the process in the middle of a run: the port is never given
// back properly (on Linux its exclusive flag stays set while anyone else keeps the device open,
// and the port disappears for every later program) and the chip is left with half a command.
// While a ProcessSignals lives they become calls of a handler instead, on a thread of its own,
// so that the program can end its run the orderly way and then exit.
//
// Construct it before any other thread starts: threads inherit the blocked signals, and a
// signal must never reach a thread that would let it take its default course.
class ProcessSignals {
 public:
  using Handler = std::function<void(int signal)>;

  ProcessSignals();
  ~ProcessSignals();
  ProcessSignals(const ProcessSignals&) = delete;
  ProcessSignals& operator=(const ProcessSignals&) = delete;

  // False when the signals could not be taken over; they then keep their default course.
  [[nodiscard]] bool ok() const { return ok_; }

  // Who hears of the signals from now on (none: nobody). A signal that came while there was
  // nobody is handed to the next handler at once. Once this returns, the previous handler is
  // not running and will not be called again. A handler must not call SetHandler itself.
  void SetHandler(Handler handler);

  // The first signal that came, if any.
  [[nodiscard]] std::optional<int> First() const;

 private:
  void Deliver(int signal);

  mutable std::mutex mutex_;
  Handler handler_;
  std::optional<int> first_;
  std::optional<int> undelivered_;
  bool ok_ = false;
  struct Watcher;  // the platform's own
  std::unique_ptr<Watcher> watcher_;
};

// A write to a pipe or socket whose reader has gone fails with an error (EPIPE) instead of
// killing the process (SIGPIPE), so that a run never ends half-way because its output did.
void IgnoreBrokenPipes();

// The exit status of a process that ended because of `signal`, as a shell reports it: 128 plus
// the signal's number (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP).
[[nodiscard]] int ExitStatusForSignal(int signal);

// "SIGINT", "SIGTERM", ...; the number for others.
[[nodiscard]] std::string SignalName(int signal);

}  // namespace velmora
