#pragma once

#include <windows.h>

namespace velmora::win32 {

// The dialog procedure of a dialog object: the object's address comes with WM_INITDIALOG (the
// last argument of DialogBoxParam or CreateDialogParam) and stays in the dialog's user data,
// and every message goes to the object's Handle. `Dialog` names this function its friend.
template <class Dialog>
INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(window, DWLP_USER, l);
    reinterpret_cast<Dialog*>(l)->dialog_ = window;
  }
  auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
  return self != nullptr ? self->Handle(message, w, l) : FALSE;
}

}  // namespace velmora::win32
