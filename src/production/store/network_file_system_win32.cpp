#include <windows.h>

#include <string>
#include <system_error>

#include "files/wide_text.h"
#include "production/store/network_file_system.h"
#include "production/store/sql_connection.h"

namespace velmora {
namespace {

[[noreturn]] void CannotTell(const std::string& utf8_path, const std::string& why) {
  throw SqlError(utf8_path + ": cannot tell which drive holds it (" + why + ")");
}

std::string LastError() {
  return std::system_category().message(static_cast<int>(GetLastError()));
}

// \\server\share\..., //server/share/... and \\?\UNC\server\share\...; not \\?\C:\ or \\.\COM1.
bool IsShare(std::wstring_view path) {
  const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (path.size() < 3 || !separator(path[0]) || !separator(path[1])) return false;
  if (path[2] != L'?' && path[2] != L'.') return true;
  return path.size() >= 8 && (path.substr(4, 4) == L"UNC\\" || path.substr(4, 4) == L"unc\\");
}

// The full form of `path`, relative ones read from the current folder.
std::wstring FullPath(const std::string& utf8_path, const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) CannotTell(utf8_path, LastError());
  std::wstring full(size, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (written == 0 || written >= size) CannotTell(utf8_path, LastError());
  full.resize(written);
  return full;
}

// The root of the volume that holds `full` ("C:\", "Z:\", "\\server\share\"); the file need
// not exist yet.
std::wstring VolumeRoot(const std::string& utf8_path, const std::wstring& full) {
  std::wstring root(full.size() + 2, L'\0');
  if (!GetVolumePathNameW(full.c_str(), root.data(), static_cast<DWORD>(root.size())))
    CannotTell(utf8_path, LastError());
  root.resize(wcslen(root.c_str()));
  return root;
}

}  // namespace

std::optional<std::string> NetworkPlaceOf(const std::string& utf8_path) {
  std::wstring path;
  std::error_code error;
  if (!WideFromUtf8(utf8_path, path, error)) CannotTell(utf8_path, error.message());
  if (IsShare(path)) return "a network share (" + utf8_path + ")";
  const std::wstring root = VolumeRoot(utf8_path, FullPath(utf8_path, path));
  if (IsShare(root)) return "a network share (" + Narrow(root) + ")";
  if (GetDriveTypeW(root.c_str()) == DRIVE_REMOTE) return "a network drive (" + Narrow(root) + ")";
  return std::nullopt;
}

}  // namespace velmora
