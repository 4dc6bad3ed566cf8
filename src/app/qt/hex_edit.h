#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "view/hex_rows.h"

class QPainter;

namespace velmora::qt {

// The hex view of the code image (control 1010): one row per 16 bytes, each row the offset, the
// 16 bytes in hex and their printable characters. It keeps its own copy of the bytes and paints
// only the rows in sight, so a whole 128 KiB image shows and scrolls at once. It takes the
// focus and scrolls with the arrow keys, Page Up/Down, Home/End and the wheel; it shows, it
// does not edit.
class CHexEdit : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kBytesPerRow = static_cast<int>(kHexBytesPerRow);

  explicit CHexEdit(QWidget* parent = nullptr);

  // Shows these bytes from offset 0, scrolled to the top. Keeps a copy: the caller may reuse
  // its buffer at once.
  void SetBytes(std::span<const std::uint8_t> bytes);
  [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  // The row at the top of the view and the number of rows the view shows, whole or in part.
  [[nodiscard]] int FirstVisibleRow() const;
  [[nodiscard]] int VisibleRowCount() const;
  // The text of row `row` as painted: "00010  3F 0A ...  ?." (for tests and accessibility).
  [[nodiscard]] QString RowText(int row) const;
  // How many rows the last paint drew; the view paints only what is in sight.
  [[nodiscard]] int RowsPaintedLast() const { return rows_painted_last_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // A new font changes the row height and width, so the scroll ranges follow it.
  void changeEvent(QEvent* event) override;

 private:
  [[nodiscard]] int RowCount() const;
  [[nodiscard]] int RowHeight() const;
  // The width of a whole row in pixels, margins included; 0 with no bytes.
  [[nodiscard]] int RowWidth() const;
  // The rows that fit whole in the viewport, at least 1: the page of the vertical scroll bar.
  [[nodiscard]] int WholeRowsInView() const;
  void UpdateScrollBar();
  void UpdateVerticalRange();
  void UpdateHorizontalRange();
  // Draws rows first..last (inclusive) of the image at their place in the viewport.
  void PaintRows(QPainter& painter, int first, int last) const;

  QFont base_font_;  // the largest font the rows are shown in
  std::vector<std::uint8_t> bytes_;
  int rows_painted_last_ = 0;
};

}  // namespace velmora::qt
