#pragma once

#include <windows.h>
// commctrl.h after windows.h: it needs its types.
#include <commctrl.h>

#include <string>

namespace velmora::win32 {

// The list view's wide messages by name: its macros send the narrow ones in this build.

// A column at `index`; false when the list refused it.
[[nodiscard]] bool InsertColumn(HWND list, int index, const LVCOLUMNW& column);
// Row `row`'s text in `column`; a new row at `row` for column 0. False when the list refused.
[[nodiscard]] bool SetRowText(HWND list, int row, int column, std::wstring text);

}  // namespace velmora::win32
