/*
 * Converts text between UTF-8 and UTF-16 in two passes: a first system call measures the result, a
 * second fills a string of that size. The strict pair hands the system's reason to the caller.
 * Widen and Narrow wrap that pair and drop the reason, so their callers cannot tell a failed
 * conversion from empty text.
 */
#include <windows.h>

#include "files/wide_text.h"

namespace velmora {
namespace {

std::error_code LastSystemError() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

}  // namespace

bool WideFromUtf8(std::string_view utf8, std::wstring& wide, std::error_code& error) {
  wide.clear();
  // Empty text succeeds here, because the system call fails on a length of zero.
  if (utf8.empty()) return true;
  const int size = static_cast<int>(utf8.size());
  const int count =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (count > 0) {
    wide.resize(static_cast<std::size_t>(count));
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(),
                              count) == count)
      return true;
  }
  // The reason is taken first, before a later call can replace the thread's last error.
  error = LastSystemError();
  wide.clear();
  return false;
}

bool Utf8FromWide(std::wstring_view wide, std::string& utf8, std::error_code& error) {
  utf8.clear();
  if (wide.empty()) return true;
  const int size = static_cast<int>(wide.size());
  const int count = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, nullptr,
                                          0, nullptr, nullptr);
  if (count > 0) {
    utf8.resize(static_cast<std::size_t>(count));
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, utf8.data(), count,
                              nullptr, nullptr) == count)
      return true;
  }
  error = LastSystemError();
  utf8.clear();
  return false;
}

std::wstring Widen(std::string_view utf8) {
  std::wstring wide;
  std::error_code error;
  (void)WideFromUtf8(utf8, wide, error);
  return wide;
}

std::string Narrow(std::wstring_view utf16) {
  std::string utf8;
  std::error_code error;
  (void)Utf8FromWide(utf16, utf8, error);
  return utf8;
}

}  // namespace velmora
