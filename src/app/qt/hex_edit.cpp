#include "app/qt/hex_edit.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <optional>

namespace velmora::qt {
namespace {

constexpr int kRowChars = static_cast<int>(kHexRowChars);

// Pixels between the frame and the text on the left and on the right.
constexpr int kMargin = 4;
// The point size when the widget's font is sized in pixels.
constexpr int kFallbackPointSize = 9;
// The font shrinks in these steps, down to the smallest size, until a whole row fits.
constexpr qreal kPointStep = 0.5;
constexpr qreal kSmallestPointSize = 6;

// The system's fixed-pitch font at the point size of `current`.
QFont FixedFont(const QFont& current) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const int points = current.pointSize();
  font.setPointSize(points > 0 ? points : kFallbackPointSize);
  return font;
}

int RowPixels(const QFont& font) {
  return 2 * kMargin + QFontMetrics(font).horizontalAdvance(QString(kRowChars, QLatin1Char('0')));
}

// `font` at the largest size, up to its own, at which a whole row fits `width` pixels.
QFont FittedFont(QFont font, int width) {
  for (qreal points = font.pointSizeF(); points > kSmallestPointSize; points -= kPointStep) {
    font.setPointSizeF(points);
    if (RowPixels(font) <= width) return font;
  }
  font.setPointSizeF(kSmallestPointSize);
  return font;
}

// What a key does to the vertical scroll bar; nothing for keys the view leaves to its base.
std::optional<QAbstractSlider::SliderAction> VerticalAction(int key) {
  switch (key) {
    case Qt::Key_Up:
      return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Down:
      return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp:
      return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown:
      return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_Home:
      return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End:
      return QAbstractSlider::SliderToMaximum;
    default:
      return std::nullopt;
  }
}

}  // namespace

CHexEdit::CHexEdit(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  // A scroll bar that is always there keeps the room for the rows the same for every image.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  base_font_ = FixedFont(font());
  setFont(base_font_);
  UpdateScrollBar();
}

void CHexEdit::SetBytes(std::span<const std::uint8_t> bytes) {
  bytes_.assign(bytes.begin(), bytes.end());
  UpdateScrollBar();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

int CHexEdit::FirstVisibleRow() const {
  return verticalScrollBar()->value();
}

int CHexEdit::VisibleRowCount() const {
  const int height = RowHeight();
  const int in_sight = (viewport()->height() + height - 1) / height;
  return std::clamp(RowCount() - FirstVisibleRow(), 0, in_sight);
}

QString CHexEdit::RowText(int row) const {
  if (row < 0) return {};
  return QString::fromStdString(HexRowText(bytes_, static_cast<std::size_t>(row)));
}

void CHexEdit::paintEvent(QPaintEvent* event) {
  // Only the rows that cross the exposed rectangle of the viewport are drawn.
  const int height = RowHeight();
  const int first = FirstVisibleRow();
  const int top = first + std::max(0, event->rect().top()) / height;
  const int bottom = std::min(first + event->rect().bottom() / height, RowCount() - 1);
  QPainter painter(viewport());
  PaintRows(painter, top, bottom);
  rows_painted_last_ = std::max(0, bottom - top + 1);
}

void CHexEdit::PaintRows(QPainter& painter, int first, int last) const {
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::Text));
  const int height = RowHeight();
  const int ascent = fontMetrics().ascent();
  const int x = kMargin - horizontalScrollBar()->value();
  const int top_row = FirstVisibleRow();
  for (int row = first; row <= last; ++row) {
    painter.drawText(x, (row - top_row) * height + ascent, RowText(row));
  }
}

void CHexEdit::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The font shrinks, if it must, for the whole row to show without scrolling sideways.
  const QFont fitted = FittedFont(base_font_, viewport()->width());
  if (fitted != font()) setFont(fitted);
  UpdateScrollBar();
}

void CHexEdit::keyPressEvent(QKeyEvent* event) {
  const std::optional<QAbstractSlider::SliderAction> action = VerticalAction(event->key());
  if (!action) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  verticalScrollBar()->triggerAction(*action);
  event->accept();
}

void CHexEdit::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) UpdateScrollBar();
}

int CHexEdit::RowCount() const {
  return static_cast<int>(std::min<std::size_t>(HexRowCount(bytes_.size()), INT_MAX));
}

int CHexEdit::RowHeight() const {
  return std::max(1, fontMetrics().lineSpacing());
}

int CHexEdit::RowWidth() const {
  return bytes_.empty() ? 0 : RowPixels(font());
}

int CHexEdit::WholeRowsInView() const {
  return std::max(1, viewport()->height() / RowHeight());
}

void CHexEdit::UpdateScrollBar() {
  UpdateVerticalRange();
  UpdateHorizontalRange();
}

void CHexEdit::UpdateVerticalRange() {
  const int whole = WholeRowsInView();
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, std::max(0, RowCount() - whole));
  bar->setSingleStep(1);
  bar->setPageStep(whole);
}

void CHexEdit::UpdateHorizontalRange() {
  const int width = viewport()->width();
  QScrollBar* bar = horizontalScrollBar();
  bar->setRange(0, std::max(0, RowWidth() - width));
  bar->setSingleStep(fontMetrics().horizontalAdvance(QLatin1Char('0')));
  bar->setPageStep(width);
}

}  // namespace velmora::qt
