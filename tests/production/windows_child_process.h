#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace velmora::testing {

// This test program's own file, to start it again as a child with a filter of its cases.
[[nodiscard]] std::wstring ThisProgram();

// The command line that starts this test program with `arguments` (GoogleTest's flags).
[[nodiscard]] std::wstring ThisProgramWith(const std::wstring& arguments);

// Another process started by a test, its output kept in a file of its own. Ended, if it still
// runs, and its handles closed when it goes.
class ChildProcess {
 public:
  enum class Start { kRunning, kSuspended };

  // Starts `command_line` as CreateProcessW takes it; kSuspended: its first thread waits for
  // Resume(). Fails the calling test, and gives none, when it cannot start.
  [[nodiscard]] static std::unique_ptr<ChildProcess> Run(const std::wstring& command_line,
                                                         Start start = Start::kRunning);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  [[nodiscard]] DWORD Id() const { return info_.dwProcessId; }
  // "windows/PID/CREATED": the process id and its creation time in 100 ns steps since 1601, as
  // a station's process token names it. Empty when the handle is released or the times cannot
  // be read.
  [[nodiscard]] std::string Token() const;
  [[nodiscard]] bool Resume();
  // Its exit code once it has ended; none when it did not end within `timeout_ms`.
  [[nodiscard]] std::optional<DWORD> WaitForEnd(DWORD timeout_ms);
  // What it wrote to its standard output and error.
  [[nodiscard]] std::string Output() const;
  // Closes this test's handles to the process: once it has ended, its object and id can go.
  void Release();

 private:
  ChildProcess() = default;

  TempDir dir_;
  PROCESS_INFORMATION info_{};
};

// Sets an environment variable of this process (and so of the children it starts) while the
// object lives; the variable is removed when it goes.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* name_;
};

// The value of an environment variable of this process; none when it is not set.
[[nodiscard]] std::optional<std::wstring> Variable(const wchar_t* name);

}  // namespace velmora::testing
