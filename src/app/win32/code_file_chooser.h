#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>

#include "view/view_texts.h"

namespace velmora::win32 {

// The open-file dialog for a code file, owned by `owner`, with the code file filters; the
// chosen path in UTF-8, or none when the user cancelled.
[[nodiscard]] std::optional<std::string> ChooseCodeFile(HWND owner);

// The same dialog for a file of another kind, offered with `filters` in order.
[[nodiscard]] std::optional<std::string> ChooseFileToOpen(HWND owner,
                                                          std::span<const FileFilter> filters);

}  // namespace velmora::win32
