/*
 * Starts a process whose output and errors go to a file, then lets the test wait for it, identify
 * it and read what it wrote. Run() fills info_, and the other methods work through its handles
 * until Release() clears them; after that Token(), Resume() and WaitForEnd() report nothing or
 * failure, while Output() still reads the file. A child copies this process's environment as it
 * starts, so a ScopedVariable must exist before Run() is called.
 */
#include "production/windows_child_process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

namespace velmora::testing {
namespace {

const std::filesystem::path kOutputName = "output.txt";

// A handle to `file` that a child takes as its standard output and error.
HANDLE InheritableOutput(const std::filesystem::path& file) {
  // TRUE makes the handle inheritable, which works only together with the TRUE given to
  // CreateProcessW. Sharing for reading lets Output() open the file while the child still holds
  // it.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::wstring ThisProgram() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    EXPECT_NE(length, 0u) << "GetModuleFileNameW: " << GetLastError();
    // A path that does not fit is cut off and the buffer's size is returned, so equality means
    // trying again with double the room: 260, then 520. A failure returns 0 and so ends the loop
    // with an empty path.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring ThisProgramWith(const std::wstring& arguments) {
  return L"\"" + ThisProgram() + L"\" " + arguments;
}

std::unique_ptr<ChildProcess> ChildProcess::Run(const std::wstring& command_line, Start start) {
  std::unique_ptr<ChildProcess> child(new ChildProcess);
  const HANDLE output = InheritableOutput(child->dir_.path() / kOutputName);
  if (output == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot make the child's output file: " << GetLastError();
    return nullptr;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = output;
  // CreateProcessW may write into its command line, so it gets a modifiable copy with its own
  // terminator.
  std::vector<wchar_t> line(command_line.begin(), command_line.end());
  line.push_back(L'\0');
  const DWORD flags = start == Start::kSuspended ? CREATE_SUSPENDED : 0;
  const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                      nullptr, &startup, &child->info_);
  // Read before CloseHandle, which could replace the error. This side's handle is closed either
  // way, as a started child has its own.
  const DWORD error = GetLastError();
  CloseHandle(output);
  if (!started) {
    ADD_FAILURE() << "cannot start a child process: " << error;
    return nullptr;
  }
  return child;
}

ChildProcess::~ChildProcess() {
  // A wait of 0 only asks whether the process still runs. TerminateProcess returns before the
  // process is gone, hence the second wait, which also comes before dir_ is destroyed with the
  // output file in it.
  if (info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
    if (!TerminateProcess(info_.hProcess, 1))
      ADD_FAILURE() << "cannot end a child process: " << GetLastError();
    else if (WaitForSingleObject(info_.hProcess, INFINITE) != WAIT_OBJECT_0)
      ADD_FAILURE() << "a child process did not end: " << GetLastError();
  }
  Release();
}

std::string ChildProcess::Token() const {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!info_.hProcess || !GetProcessTimes(info_.hProcess, &created, &exited, &kernel, &user))
    return {};
  const std::uint64_t since_1601 =
      (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  return "windows/" + std::to_string(info_.dwProcessId) + "/" + std::to_string(since_1601);
}

bool ChildProcess::Resume() {
  // ResumeThread returns the earlier suspend count, so 0, from a thread already running, is a
  // success too.
  return info_.hThread && ResumeThread(info_.hThread) != static_cast<DWORD>(-1);
}

std::optional<DWORD> ChildProcess::WaitForEnd(DWORD timeout_ms) {
  // The exit code is read only after the wait succeeds, since a running process reports
  // STILL_ACTIVE (259) as its code.
  if (!info_.hProcess || WaitForSingleObject(info_.hProcess, timeout_ms) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  if (!GetExitCodeProcess(info_.hProcess, &code)) return std::nullopt;
  return code;
}

std::string ChildProcess::Output() const {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(dir_.path() / kOutputName);
  return {bytes.begin(), bytes.end()};
}

void ChildProcess::Release() {
  // Clearing each handle lets the destructor call this again after a test already has.
  for (HANDLE* handle : {&info_.hThread, &info_.hProcess}) {
    if (*handle && !CloseHandle(*handle)) ADD_FAILURE() << "CloseHandle: " << GetLastError();
    *handle = nullptr;
  }
}

// Only the pointer is kept, so the name must outlive the object.
ScopedVariable::ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
  EXPECT_TRUE(SetEnvironmentVariableW(name, value.c_str())) << GetLastError();
}

ScopedVariable::~ScopedVariable() {
  EXPECT_TRUE(SetEnvironmentVariableW(name_, nullptr)) << GetLastError();
}

std::optional<std::wstring> Variable(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  // The first size counts the terminator and this length does not: "ab" gives 3, then 2. A length
  // of size or more means the value grew between the calls.
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return value;
}

}  // namespace velmora::testing
