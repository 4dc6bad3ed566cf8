#include "app/win32/chip_history_list.h"

#include <commctrl.h>

#include "app/production/chip_history.h"
#include "app/win32/list_view_rows.h"
#include "app/win32/system_failure.h"
#include "files/wide_text.h"

namespace velmora::win32 {
namespace {

// The history's columns, as shares of its width: room for a date before the time, and for
// "pass, NOT recorded".
constexpr double kHistoryShares[kHistoryColumns] = {0.19, 0.11, 0.17, 0.18, 0.23, 0.12};

}  // namespace

void ChipHistoryList::Attach(HWND list) {
  list_ = list;
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT);
  RECT area{};
  GetClientRect(list_, &area);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH | LVCF_TEXT;
  for (std::size_t i = 0; i < kHistoryColumns; ++i) {
    std::wstring header = Widen(kHistoryHeaders[i]);
    column.cx = static_cast<int>(area.right * kHistoryShares[i]);
    column.pszText = header.data();
    if (!InsertColumn(list_, static_cast<int>(i), column))
      ReportFailure("the history's columns failed");
  }
}

void ChipHistoryList::Add(const std::array<std::string, kHistoryColumns>& cells) {
  for (std::size_t column = 0; column < kHistoryColumns; ++column) {
    if (!SetRowText(list_, 0, static_cast<int>(column), Widen(cells[column]))) {
      ReportFailure("a chip could not be listed");
      return;
    }
  }
  // The list holds the history's rows: the oldest beyond its last go.
  while (ListView_GetItemCount(list_) > static_cast<int>(ChipHistory::kRows))
    ListView_DeleteItem(list_, ListView_GetItemCount(list_) - 1);
}

void ChipHistoryList::Clear() {
  if (!ListView_DeleteAllItems(list_)) ReportFailure("the history stayed");
}

}  // namespace velmora::win32
