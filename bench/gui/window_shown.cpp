/*
 * Shows a window and serves events until its ready text has been painted on an exposed window, or
 * the limit passes.
 */
#include "window_shown.h"

#include <QWindow>

#include "event_wait.h"
#include "paint_watch.h"
#include "view/view_texts.h"

namespace velmora::bench {

bool ShowUntilReady(qt::MainWindow& window) {
  const QString ready = QString::fromUtf8(kReadyStatus.data(), kReadyStatus.size());
  // Made before show(), so that the first paint cannot come before the watch.
  const PaintWatch status(*window.Controls().status);
  window.show();
  return SpinEventsUntil(
      [&] {
        const QWindow* handle = window.windowHandle();
        // windowHandle() is null until Qt has created the native window.
        return handle != nullptr && handle->isExposed() && status.Paints() > 0 &&
               status.LabelTextAtLastPaint() == ready;
      },
      kShowLimit);
}

}  // namespace velmora::bench
