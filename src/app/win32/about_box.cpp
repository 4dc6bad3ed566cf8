/*
 * Runs the About dialog as a modal box: ShowAboutBox returns only after AboutProc has ended the
 * dialog, and AboutProc centres the box on WM_INITDIALOG, before it is first seen.
 */
#include "app/win32/about_box.h"

#include "app/win32/resource_ids.h"

namespace velmora::win32 {
namespace {

void CenterOverOwner(HWND box) {
  HWND owner = GetWindow(box, GW_OWNER);
  RECT outer{}, inner{};
  if (owner == nullptr || !GetWindowRect(owner, &outer) || !GetWindowRect(box, &inner)) return;
  const int width = inner.right - inner.left, height = inner.bottom - inner.top;
  // Both rectangles are in screen pixels. An owner from 100 to 900 and a box 300 wide give 100 +
  // (800 - 300) / 2 = 350.
  const int x = outer.left + ((outer.right - outer.left) - width) / 2;
  const int y = outer.top + ((outer.bottom - outer.top) - height) / 2;
  SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK AboutProc(HWND box, UINT message, WPARAM w, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterOverOwner(box);
      return TRUE;
    case WM_COMMAND:
      // Esc and the title bar's close button arrive as IDCANCEL too.
      if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
        EndDialog(box, LOWORD(w));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowAboutBox(HINSTANCE instance, HWND owner) {
  if (DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_ABOUTBOX), owner, AboutProc, 0) == -1)
    MessageBeep(MB_ICONERROR);  // the template could not be loaded: nothing else to tell
}

}  // namespace velmora::win32
