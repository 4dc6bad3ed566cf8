#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "production/store/process_token.h"

namespace velmora {
namespace {

// The token's first field, where Linux has the boot's id: a process's creation time is counted
// from 1601, so it already tells a process apart from one of an earlier boot with its id.
constexpr std::string_view kSystem = "windows";

// When the process started, in 100 ns steps since 1601; none when the times cannot be read.
std::optional<std::uint64_t> CreationTime(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::string Token(DWORD pid, std::uint64_t created) {
  return std::string(kSystem) + "/" + std::to_string(pid) + "/" + std::to_string(created);
}

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using ProcessHandle = std::unique_ptr<void, HandleCloser>;

// Whether the process `pid` that started at `created` still runs. A process that cannot be
// opened for want of rights still runs: its numbers stay with it.
bool Runs(DWORD pid, std::uint64_t created) {
  const ProcessHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  // Ended, but still held open by some handle: its id is not yet given to another process.
  if (GetExitCodeProcess(process.get(), &code) && code != STILL_ACTIVE) return false;
  const std::optional<std::uint64_t> started = CreationTime(process.get());
  return !started || *started == created;
}

}  // namespace

std::string ThisProcessToken() {
  const std::optional<std::uint64_t> created = CreationTime(GetCurrentProcess());
  if (!created) return {};
  return Token(GetCurrentProcessId(), *created);
}

bool ProcessRuns(std::string_view token) {
  const std::size_t first = token.find('/');
  const std::size_t second = token.find('/', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return false;
  if (token.substr(0, first) != kSystem) return false;
  try {
    const unsigned long pid = std::stoul(std::string(token.substr(first + 1, second - first - 1)));
    const unsigned long long created = std::stoull(std::string(token.substr(second + 1)));
    if (pid == 0 || pid > MAXDWORD) return false;
    return Runs(static_cast<DWORD>(pid), created);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace velmora
