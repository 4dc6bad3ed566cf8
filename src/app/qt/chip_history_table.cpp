#include "app/qt/chip_history_table.h"

#include <QHeaderView>

#include "app/production/chip_history.h"
#include "app/qt/qt_text.h"

namespace velmora::qt {

ChipHistoryTable::ChipHistoryTable(QWidget* parent)
    : QTableWidget(0, static_cast<int>(kHistoryColumns), parent) {
  QStringList headers;
  for (const std::string_view header : kHistoryHeaders)
    headers << ToQString(header);
  setHorizontalHeaderLabels(headers);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  verticalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  // Room for a date before the time, and for a pass whose record was lost, on one line.
  const QFontMetrics metrics = fontMetrics();
  const int padding = 3 * metrics.averageCharWidth();
  setColumnWidth(static_cast<int>(kHistoryTimeColumn),
                 metrics.horizontalAdvance(QStringLiteral("2026-12-17 14:03:22")) + padding);
  setColumnWidth(static_cast<int>(kHistoryResultColumn),
                 metrics.horizontalAdvance(ToQString(kPassNotRecorded)) + padding);
}

void ChipHistoryTable::AddRow(const std::array<std::string, kHistoryColumns>& cells) {
  insertRow(0);
  for (std::size_t column = 0; column < kHistoryColumns; ++column)
    setItem(0, static_cast<int>(column), new QTableWidgetItem(ToQString(cells[column])));
  // The oldest rows beyond the history's length go.
  if (rowCount() > static_cast<int>(ChipHistory::kRows))
    setRowCount(static_cast<int>(ChipHistory::kRows));
}

}  // namespace velmora::qt
