/*
 * Filters a widget's events to count its paints, leaving the events themselves untouched.
 */
#include "paint_watch.h"

#include <QEvent>
#include <QLabel>

namespace velmora::bench {

PaintWatch::PaintWatch(QWidget& widget) : widget_(&widget) {
  widget.installEventFilter(this);
}

PaintWatch::~PaintWatch() {
  // The guarded pointer is null once the widget is destroyed, so the watch may outlive it.
  if (widget_) widget_->removeEventFilter(this);
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_ && event->type() == QEvent::Paint) {
    ++paints_;
    if (const auto* label = qobject_cast<const QLabel*>(widget_.data()))
      label_text_ = label->text();
  }
  return false;  // the widget paints as usual
}

}  // namespace velmora::bench
