#pragma once

#include <sys/types.h>

#include <string>

namespace velmora::testing {

// How another program holds a terminal: open like `cat` or a terminal program that does not
// lock, or also with the terminal's exclusive flag (TIOCEXCL) set, as some programs do.
enum class HoldKind { kShared, kExclusive };

// Another program that holds a device: a child process opens it as its standard input (taking
// the exclusive flag if asked) and becomes `sleep`, which never reads it, so the bytes on the
// line stay where they are. It is killed when this object goes.
class HoldingProcess {
 public:
  HoldingProcess(const std::string& device, HoldKind kind);
  ~HoldingProcess();
  HoldingProcess(const HoldingProcess&) = delete;
  HoldingProcess& operator=(const HoldingProcess&) = delete;

  // Whether the child has the device open and runs `sleep`.
  [[nodiscard]] bool Holds() const { return holds_; }
  [[nodiscard]] pid_t Pid() const { return child_; }
  // The process's name as the system shows it.
  static constexpr const char* kName = "sleep";

 private:
  pid_t child_ = -1;
  bool holds_ = false;
};

}  // namespace velmora::testing
