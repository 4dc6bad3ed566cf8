#include <windows.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// A field of decimal digits alone, as Token writes it: no sign, blank or anything after them.
template <typename Number>
std::optional<Number> DecimalField(std::string_view field) {
  Number number{};
  const char* const end = field.data() + field.size();
  const auto [stop, error] = std::from_chars(field.data(), end, number);
  if (field.empty() || error != std::errc() || stop != end) return std::nullopt;
  return number;
}

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using ProcessHandle = std::unique_ptr<void, HandleCloser>;

// Whether the process `pid` that started at `created` still runs. A process that cannot be
// opened for want of rights still runs: its numbers stay with it. An ended process whose object
// some handle still holds keeps its id until then: its end is read from the object itself,
// signalled once it ends (its exit code cannot tell: a process may end with STILL_ACTIVE's 259).
bool Runs(DWORD pid, std::uint64_t created) {
  const ProcessHandle process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) return false;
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
  // "windows/PID/CREATED", every field whole: a token of another form names no process here.
  const std::size_t first = token.find('/');
  if (first == std::string_view::npos || token.substr(0, first) != kSystem) return false;
  const std::size_t second = token.find('/', first + 1);
  if (second == std::string_view::npos) return false;
  const std::optional<DWORD> pid = DecimalField<DWORD>(token.substr(first + 1, second - first - 1));
  const std::optional<std::uint64_t> created =
      DecimalField<std::uint64_t>(token.substr(second + 1));
  if (!pid || *pid == 0 || !created) return false;
  return Runs(*pid, *created);
}

}  // namespace velmora
