#pragma once

#include <QObject>
#include <QWidget>

#include "app/command_gate.h"

namespace velmora::qt {

// Drops the input meant for one window while its gate has a command running: clicks, keys,
// the wheel, context menus and shortcuts are thrown away, not queued, so a click made during a
// run can never start a second one afterwards. The window goes on painting, and windows of
// their own (the message boxes of the run) take input as usual.
class RunInputFilter : public QObject {
  Q_OBJECT

 public:
  RunInputFilter(const QWidget& window, const CommandGate& gate, QObject* parent = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const QWidget& window_;
  const CommandGate& gate_;
};

}  // namespace velmora::qt
