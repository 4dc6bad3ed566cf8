#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace velmora {

// Windows only: the program keeps its texts and paths in UTF-8, Windows' wide calls take
// UTF-16. One place converts, for the file calls, the console's arguments and the dialog.

// Strict: false, with the system's reason, for text that is not valid in its encoding.
[[nodiscard]] bool WideFromUtf8(std::string_view utf8, std::wstring& wide, std::error_code& error);
[[nodiscard]] bool Utf8FromWide(std::wstring_view wide, std::string& utf8, std::error_code& error);

// For the window's own texts, which are valid: empty where a conversion fails.
[[nodiscard]] std::wstring Widen(std::string_view utf8);
[[nodiscard]] std::string Narrow(std::wstring_view utf16);

}  // namespace velmora
