#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace velmora::win32 {

// The open-file dialog for a code file, owned by `owner`, with the code file filters; the
// chosen path in UTF-8, or none when the user cancelled.
[[nodiscard]] std::optional<std::string> ChooseCodeFile(HWND owner);

}  // namespace velmora::win32
