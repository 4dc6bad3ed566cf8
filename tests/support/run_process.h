#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::testing {

struct ProcessResult {
  int exit_code = -1;  // the exit status, or 128 + signal when it was killed
  std::string out;     // everything it wrote on stdout
  std::string err;     // everything it wrote on stderr
};

// Runs a program (argv[0] is looked up on PATH) to its end in `cwd` (empty: ours), with stdin
// from /dev/null, and collects its output.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::filesystem::path& cwd = {});

}  // namespace velmora::testing
