#pragma once

#include <string>
#include <string_view>

namespace velmora::win32 {

// The program keeps its texts in UTF-8; Windows' wide calls take UTF-16.
[[nodiscard]] std::wstring Widen(std::string_view utf8);
[[nodiscard]] std::string Narrow(std::wstring_view utf16);

}  // namespace velmora::win32
