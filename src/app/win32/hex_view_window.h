#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace velmora::win32 {

// The hex view of the code image (control 1010) as a window class of our own: the rows of
// view/hex_rows.h in a fixed-pitch font, only the rows in sight painted, so a 128 KiB image
// shows and scrolls at once. It takes the focus and scrolls with its scroll bars, the arrow
// keys, Page Up/Down, Home/End and the wheel.

// Registers the class (HEX_VIEW_CLASS) for the dialog templates; false when the system refused.
[[nodiscard]] bool RegisterHexViewClass(HINSTANCE instance);

// Shows these bytes from offset 0, scrolled to the top; the view keeps a copy. On the view's
// own thread.
void SetHexViewBytes(HWND view, std::span<const std::uint8_t> bytes);

}  // namespace velmora::win32
