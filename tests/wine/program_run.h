#pragma once

#include <chrono>
#include <string>

#include "child_process.h"

namespace velmora::testing {

struct RunResult {
  bool started = false;   // false: it could not be started (`error` says why)
  bool finished = false;  // false: it ran out of time and was killed with its group
  int exit_code = -1;     // once finished: its exit status, or 128 + signal
  std::string out, err;   // what it wrote on stdout and stderr
  std::string error;
};

// Runs a program to its end, or kills it with its process group once `timeout` has passed.
// options.out_fd and options.err_fd are replaced by files that collect its output.
[[nodiscard]] RunResult RunWithTimeout(ChildOptions options, std::chrono::milliseconds timeout);

// The result in a few lines, for a failing test's message.
[[nodiscard]] std::string Describe(const RunResult& result);

}  // namespace velmora::testing
