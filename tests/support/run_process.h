#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::testing {

struct ProcessResult {
  int exit_code = -1;   // the exit status, or 128 + signal when it was killed
  bool killed = false;  // a signal ended it (it did not exit by itself)
  std::string out;      // everything it wrote on stdout
  std::string err;      // everything it wrote on stderr
};

// Where the program's stderr goes: a pipe, or a terminal (a pseudo-terminal), as when a user
// runs it.
enum class ErrorOutput { kPipe, kTerminal };

// Runs a program (argv[0] is looked up on PATH) to its end in `cwd` (empty: ours), with stdin
// from /dev/null, and collects its output.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::filesystem::path& cwd = {},
                         ErrorOutput error_output = ErrorOutput::kPipe);

}  // namespace velmora::testing
