#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "view/production_layout.h"

namespace velmora::win32 {

// A dialog's controls by id, as the production window's parts read and set them: their UTF-8
// text, their check, and their place in the dialog.

// Shows `text` in control `id`; a refusal is reported.
void SetItemText(HWND dialog, int id, std::string_view text);
// Control `id`'s text, without the spaces and tabs around it.
[[nodiscard]] std::string ItemText(HWND dialog, int id);
[[nodiscard]] bool ItemChecked(HWND dialog, int id);
void CheckItem(HWND dialog, int id, bool on);
// Where `child` lies in the client area of `dialog`, in pixels.
[[nodiscard]] PixelRect ChildRect(HWND dialog, HWND child);
// Moves control `id` to `place` in the client area; a refusal is reported.
void PlaceItem(HWND dialog, int id, PixelRect place);

}  // namespace velmora::win32
