#pragma once

#include <QTableWidget>
#include <array>
#include <string>

#include "app/production/window_texts.h"

namespace velmora::qt {

// The production window's history: a row per chip, newest first, the last ChipHistory::kRows.
class ChipHistoryTable : public QTableWidget {
 public:
  explicit ChipHistoryTable(QWidget* parent);

  void AddRow(const std::array<std::string, kHistoryColumns>& cells);
  void Clear() { setRowCount(0); }
};

}  // namespace velmora::qt
