#pragma once

#include <QApplication>

#include "app/process_signals.h"

namespace velmora::qt {

// The application: one main window, run until it ends; then the program ends.
class CIspApp : public QApplication {
  Q_OBJECT

 public:
  CIspApp(int& argc, char** argv);

  // Start-up of the main window (or the production window), then the window until it ends.
  // The program's exit code: 0, or the status of the end signal (`end_signals`) that closed
  // the window.
  int InitInstance(ProcessSignals& end_signals, bool production = false);
};

}  // namespace velmora::qt
