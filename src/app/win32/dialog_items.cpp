/*
 * Reads and sets a dialog's controls by id, converting between the program's UTF-8 strings and the
 * wide strings of the Win32 calls.
 */
#include "app/win32/dialog_items.h"

#include "app/win32/system_failure.h"
#include "files/wide_text.h"

namespace velmora::win32 {
namespace {

std::string Trimmed(std::string text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  const std::size_t end = text.find_last_not_of(" \t");
  // Text of blanks alone finds no begin and gives an empty string; " ab " has begin 1 and end 2,
  // so 2 characters stay.
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

}  // namespace

void SetItemText(HWND dialog, int id, std::string_view text) {
  if (!SetDlgItemTextW(dialog, id, Widen(text).c_str())) ReportFailure("a text was not shown");
}

std::string ItemText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  // The extra character is for the terminating null, which GetWindowTextW counts in its limit; the
  // resize then drops it.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return Trimmed(Narrow(text));
}

bool ItemChecked(HWND dialog, int id) {
  return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void CheckItem(HWND dialog, int id, bool on) {
  if (!CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED))
    ReportFailure("a check box was not set");
}

PixelRect ChildRect(HWND dialog, HWND child) {
  RECT rect{};
  if (!GetWindowRect(child, &rect)) ReportFailure("a control's place could not be read");
  // The RECT goes in as two points, from the screen (null) to the dialog's client area, the
  // coordinates MoveWindow takes in PlaceItem.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void PlaceItem(HWND dialog, int id, PixelRect place) {
  if (!MoveWindow(GetDlgItem(dialog, id), place.x, place.y, place.width, place.height, TRUE))
    ReportFailure("a control could not be moved");
}

}  // namespace velmora::win32
