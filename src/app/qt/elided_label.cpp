/*
 * Keeps the whole text in full_ and gives QLabel only the cut form. Elide always starts from
 * full_, so widening the label brings letters back; text set through setText directly would be
 * replaced at the next resize.
 */
#include "app/qt/elided_label.h"

#include <QFontMetrics>
#include <QStringList>

namespace velmora::qt {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::SetFullText(const QString& text) {
  full_ = text;
  setToolTip(text);
  Elide();
}

QSize ElidedLabel::minimumSizeHint() const {
  return {0, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const {
  return {0, QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void ElidedLabel::Elide() {
  const QFontMetrics metrics = fontMetrics();
  QStringList shown;
  for (const QString& line : full_.split(QLatin1Char('\n')))
    shown << metrics.elidedText(line, Qt::ElideMiddle, contentsRect().width());
  const QString text = shown.join(QLatin1Char('\n'));
  // An unchanged cut is not set again, which spares needless label updates during resizing.
  if (text != QLabel::text()) setText(text);
}

}  // namespace velmora::qt
