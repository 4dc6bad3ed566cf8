#include <windows.h>

#include <string>

#include "production/store/environment_variable.h"
#include "production/store/utf16_text.h"

namespace velmora {
namespace {

// The name as Windows takes it: the programs' variable names are ASCII.
std::wstring WideName(const char* name) {
  std::wstring wide;
  for (; *name != '\0'; ++name)
    wide += static_cast<wchar_t>(static_cast<unsigned char>(*name));
  return wide;
}

}  // namespace

std::optional<std::string> EnvironmentVariable(const char* name) {
  const std::wstring wide_name = WideName(name);
  std::wstring value(64, L'\0');
  while (true) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                   static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_SUCCESS) return std::string();  // set, and empty
      return std::nullopt;  // not set (ERROR_ENVVAR_NOT_FOUND)
    }
    if (length < value.size()) {
      value.resize(length);
      break;
    }
    value.assign(length, L'\0');  // the size it needs, its ending zero counted
  }
  std::string utf8;
  if (!Utf8FromUtf16(std::u16string(value.begin(), value.end()), utf8)) return std::nullopt;
  return utf8;
}

}  // namespace velmora
