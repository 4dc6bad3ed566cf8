#pragma once

#include <windows.h>

namespace velmora::win32 {

// The About box (dialog template 100), modal over `owner` and centred over it.
void ShowAboutBox(HINSTANCE instance, HWND owner);

}  // namespace velmora::win32
