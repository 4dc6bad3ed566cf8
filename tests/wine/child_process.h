#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::testing {

struct ChildOptions {
  std::vector<std::string> argv;         // argv[0] is looked up on PATH
  std::vector<std::string> environment;  // the whole environment, "NAME=value" each
  std::filesystem::path cwd;             // empty: ours
  int out_fd = -1;                       // becomes its stdout; -1: /dev/null
  int err_fd = -1;                       // becomes its stderr; -1: /dev/null
  int extra_fd = -1;                     // handed on as its descriptor 3; -1: none
};

// Another program, started in a process group of its own so that whatever it starts in that
// group can be ended with it. Its stdin is /dev/null. The object ends it (SIGKILL to the group)
// if it is still running when the object goes.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  [[nodiscard]] bool Start(const ChildOptions& options, std::string& error);
  // Waits at most `timeout` for its end; true with its exit code (128 + signal when a signal
  // ended it) once it has ended and been reaped.
  [[nodiscard]] bool WaitForExit(std::chrono::milliseconds timeout, int& exit_code);
  // SIGTERM to the group, then SIGKILL to it if the program is still there after `grace`.
  void Stop(std::chrono::milliseconds grace);
  // SIGKILL to the group, and the program reaped.
  void Kill();

  [[nodiscard]] bool Running() const { return pid_ > 0; }
  [[nodiscard]] pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

}  // namespace velmora::testing
