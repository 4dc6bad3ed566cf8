#include "app/qt/group_frame.h"

#include <QPainter>
#include <QStyle>

namespace velmora::qt {

GroupFrame::GroupFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

void GroupFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  // The etched frame: a dark line with a light one beside it.
  const QRect frame = rect().adjusted(0, metrics.height() / 2, -2, -2);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(frame);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(frame.translated(1, 1));
  // The title on the top edge, over the window's own background.
  const int indent = metrics.averageCharWidth();
  QRect text = metrics.boundingRect(title()).translated(indent + 2, metrics.ascent());
  text.setWidth(metrics.horizontalAdvance(title()) + 4);
  text.translate(-2, 0);
  painter.fillRect(text, palette().color(QPalette::Window));
  style()->drawItemText(&painter, text, Qt::AlignCenter | Qt::TextSingleLine, palette(),
                        isEnabled(), title(), QPalette::WindowText);
}

}  // namespace velmora::qt
