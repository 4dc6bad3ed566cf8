/*
 * Swallows events by returning true from eventFilter, which ends their delivery; it holds no state
 * beyond references to the window and the gate, and both must outlive it.
 */
#include "app/qt/run_input_filter.h"

#include <QEvent>

namespace velmora::qt {
namespace {

// Types not listed, such as paint, timer and close events, pass. Drop is listed beside DragEnter
// for a drag that entered before the gate became busy.
bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

RunInputFilter::RunInputFilter(const QWidget& window, const CommandGate& gate, QObject* parent)
    : QObject(parent), window_(window), gate_(gate) {}

bool RunInputFilter::eventFilter(QObject* watched, QEvent* event) {
  // The widget check also makes the cast below valid.
  if (!gate_.Busy() || !IsInput(event->type()) || !watched->isWidgetType()) return false;
  return static_cast<QWidget*>(watched)->window() == &window_;
}

}  // namespace velmora::qt
