#pragma once

#include <string>
#include <string_view>

namespace velmora {

// UTF-8 to UTF-16 and back on every platform, for the ODBC calls' wide texts: SQLWCHAR is 16
// bits in Windows' odbc32 and in unixODBC alike, and the wide calls are the ones that carry
// any character through both driver managers unchanged. Strict: false for text that is not
// valid in its encoding (an overlong form, a lone surrogate, a code point past U+10FFFF).
[[nodiscard]] bool Utf16FromUtf8(std::string_view utf8, std::u16string& utf16);
[[nodiscard]] bool Utf8FromUtf16(std::u16string_view utf16, std::string& utf8);

}  // namespace velmora
