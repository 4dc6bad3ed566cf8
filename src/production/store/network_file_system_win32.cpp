#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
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

// The share a UNC path names, as \\server\share: \\server\share\..., //server/share/...,
// \\?\UNC\server\share\... (or \\.\UNC\...); none for any other path, \\?\C:\... and
// \\.\COM1 among them.
std::optional<std::wstring> ShareOf(std::wstring_view path) {
  const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  const auto upper = [](wchar_t c) {
    return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c;
  };
  if (path.size() < 3 || !separator(path[0]) || !separator(path[1])) return std::nullopt;
  std::wstring_view rest = path.substr(2);
  if (rest[0] == L'?' || rest[0] == L'.') {
    // A device path: a share only behind its UNC prefix, in either case.
    if (rest.size() < 6 || !separator(rest[1]) || upper(rest[2]) != L'U' ||
        upper(rest[3]) != L'N' || upper(rest[4]) != L'C' || !separator(rest[5]))
      return std::nullopt;
    rest = rest.substr(6);
  }
  const std::size_t server_end = std::min(rest.find_first_of(L"\\/"), rest.size());
  std::wstring share = L"\\\\" + std::wstring(rest.substr(0, server_end));
  if (server_end < rest.size()) {
    const std::wstring_view after = rest.substr(server_end + 1);
    const std::wstring_view name = after.substr(0, after.find_first_of(L"\\/"));
    if (!name.empty()) share += L"\\" + std::wstring(name);
  }
  return share;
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

// The root of the volume that holds `full` ("C:\", "Z:\", or the folder a volume is mounted
// on); the file need not exist yet.
std::wstring VolumeRoot(const std::string& utf8_path, const std::wstring& full) {
  std::wstring root(full.size() + 2, L'\0');
  if (!GetVolumePathNameW(full.c_str(), root.data(), static_cast<DWORD>(root.size())))
    CannotTell(utf8_path, LastError());
  root.resize(wcslen(root.c_str()));
  return root;
}

std::string OnShare(const std::wstring& share) {
  return "a network share (" + Narrow(share) + ")";
}

}  // namespace

std::optional<std::string> NetworkPlaceOf(const std::string& utf8_path) {
  std::wstring path;
  std::error_code error;
  if (!WideFromUtf8(utf8_path, path, error)) CannotTell(utf8_path, error.message());
  // A UNC path names its share; a relative one is read from the current folder, which may be a
  // share too. Otherwise the volume that holds the path tells: a drive, or a share mounted on a
  // folder.
  const std::wstring full = FullPath(utf8_path, path);
  if (const std::optional<std::wstring> share = ShareOf(full)) return OnShare(*share);
  const std::wstring root = VolumeRoot(utf8_path, full);
  if (const std::optional<std::wstring> share = ShareOf(root)) return OnShare(*share);
  if (GetDriveTypeW(root.c_str()) == DRIVE_REMOTE) return "a network drive (" + Narrow(root) + ")";
  return std::nullopt;
}

}  // namespace velmora
