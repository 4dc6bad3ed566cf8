/*
 * Sends list view messages and reduces their differing results to one success flag; a row's column
 * 0 must come first, since it creates the row.
 */
#include "app/win32/list_view_rows.h"

namespace velmora::win32 {

bool InsertColumn(HWND list, int index, const LVCOLUMNW& column) {
  return SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(&column)) >= 0;
}

bool SetRowText(HWND list, int row, int column, std::wstring text) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = text.data();
  // Row 5 asked of a three-row list lands at 3: the result is false, yet the row stays.
  if (column == 0)
    return SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) == row;
  return SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(&item)) != FALSE;
}

}  // namespace velmora::win32
