#pragma once

#include <windows.h>

namespace velmora::win32 {

// The application: common controls and the hex view's class, then the one main window (or, when
// asked for, the production window) until it ends; then the program ends.
class CIspApp {
 public:
  explicit CIspApp(HINSTANCE instance) : instance_(instance) {}

  // The program's exit code.
  int InitInstance(bool production);

 private:
  HINSTANCE instance_;
};

}  // namespace velmora::win32
