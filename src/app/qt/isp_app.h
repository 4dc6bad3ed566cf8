#pragma once

#include <QApplication>

namespace velmora::qt {

// The application: one main window, run until it ends; then the program ends.
class CIspApp : public QApplication {
  Q_OBJECT

 public:
  CIspApp(int& argc, char** argv);

  // Start-up of the main window, then the window until it ends. The program's exit code.
  int InitInstance();
};

}  // namespace velmora::qt
