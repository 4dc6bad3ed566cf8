#pragma once

#include <atomic>

namespace velmora {

// One command at a time, and the window's end held until it is over. Every front end asks the
// gate before it starts a button's command and tells it when the command has ended; while a
// command runs, the front end drops the window's input (a click is never queued to start a
// second run afterwards) and a request to close the window waits for the end of the command,
// so that no run is cut short and no settings file is left half-written.
//
// Begin, End and RequestClose are called on the window's own thread; Busy may be read from any.
class CommandGate {
 public:
  // True when no command runs: the caller's command runs from now until End().
  [[nodiscard]] bool TryBegin();
  // The command has ended. True when the window was asked to close meanwhile: the caller closes
  // it now.
  [[nodiscard]] bool End();
  // The window is asked to close. True when it may close now; during a command the request is
  // remembered and End() answers it.
  [[nodiscard]] bool RequestClose();
  [[nodiscard]] bool Busy() const { return busy_.load(); }

 private:
  std::atomic<bool> busy_{false};
  bool close_pending_ = false;
};

}  // namespace velmora
