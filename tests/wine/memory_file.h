#pragma once

#include <string>

namespace velmora::testing {

// An anonymous file in memory for a program's output, read back once the program has ended.
// Unlike a pipe it never fills up, and reading it never waits for the last writer to let go:
// Wine's server and services keep the stdout and stderr of the program that started them for
// as long as they run.
class MemoryFile {
 public:
  MemoryFile();
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // -1 when it could not be made.
  [[nodiscard]] int fd() const { return fd_; }
  // Everything written so far.
  [[nodiscard]] std::string Text() const;

 private:
  int fd_ = -1;
};

}  // namespace velmora::testing
