#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "app/production/window_texts.h"

namespace velmora::win32 {

// The production window's history: a list view of the last chips, newest at the top, a column
// per cell under its header, at most ChipHistory::kRows rows.
class ChipHistoryList {
 public:
  // The list view the history is shown in: its columns, their widths as shares of its width.
  void Attach(HWND list);
  // A chip's row at the top; the oldest beyond the last row goes.
  void Add(const std::array<std::string, kHistoryColumns>& cells);
  void Clear();

 private:
  HWND list_ = nullptr;
};

}  // namespace velmora::win32
