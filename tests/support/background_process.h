#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_process.h"

namespace velmora::testing {

// Where a background program's stdout or stderr goes.
enum class OutputSink {
  kCollected,   // a pipe that we read
  kTerminal,    // a pseudo-terminal that we read, as when a user runs it
  kClosedPipe,  // a pipe whose reader has gone, as `program | true` gives it
};

// A program started in the background (argv[0] is looked up on PATH), for tests that act on it
// while it runs: wait for a text on its stderr, send it a signal, then collect its end. stdin is
// /dev/null; it starts with the default signal dispositions. A program still running when the
// object goes is killed.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                    OutputSink out = OutputSink::kCollected,
                    OutputSink err = OutputSink::kCollected);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // Reads the outputs until stderr holds `text`; false when the program closed its outputs or
  // `timeout` passed first.
  [[nodiscard]] bool WaitForError(std::string_view text, std::chrono::milliseconds timeout);
  void Signal(int signal);
  // Reads the outputs to their end and waits for the program's end; exit_code -1 when it did not
  // end within `timeout` (it is killed then).
  [[nodiscard]] ProcessResult Wait(std::chrono::milliseconds timeout);

 private:
  // Reads what is there, waiting up to `wait` for it; false once both outputs are closed.
  bool ReadSome(std::chrono::milliseconds wait);

  pid_t pid_ = -1;
  int out_fd_ = -1, err_fd_ = -1;  // our ends of the collected outputs; -1 once closed
  ProcessResult result_;
};

}  // namespace velmora::testing
