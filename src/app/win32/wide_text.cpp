/*
 * Converts text between UTF-8 and UTF-16. Each direction calls the Windows converter twice: the
 * first call, given no buffer, only counts the units needed, and the second fills a string of that
 * size. Empty input and a failed conversion both give an empty string.
 */
#include "app/win32/wide_text.h"

#include <windows.h>

namespace velmora::win32 {

std::wstring Widen(std::string_view utf8) {
  // The converter treats a length of 0 as an error, so empty input must not reach it.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (count <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), count) != count) return {};
  return wide;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int count =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return {};
  std::string narrow(static_cast<std::size_t>(count), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(), count, nullptr, nullptr) !=
      count)
    return {};
  return narrow;
}

}  // namespace velmora::win32
