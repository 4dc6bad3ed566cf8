#include "app/win32/window_calls.h"

#include <cstdio>
#include <memory>

namespace velmora::win32 {

void WindowCalls::Attach(HWND dialog) {
  dialog_ = dialog;
  thread_ = GetCurrentThreadId();
}

bool WindowCalls::Post(std::function<void()> call) const {
  if (OnWindowThread()) {
    call();
    return true;
  }
  auto carried = std::make_unique<std::function<void()>>(std::move(call));
  if (!PostMessageW(dialog_, kMessage, 0, reinterpret_cast<LPARAM>(carried.get()))) {
    // The queue is full or the dialog is gone. Running the call here instead could deadlock
    // with the dialog's thread.
    std::fprintf(stderr, "velmora: a call into the window could not be posted (error %lu)\n",
                 GetLastError());
    return false;
  }
  carried.release();  // the dialog's thread owns it now
  return true;
}

void WindowCalls::Run(LPARAM carried) {
  const std::unique_ptr<std::function<void()>> call(
      reinterpret_cast<std::function<void()>*>(carried));
  (*call)();
}

}  // namespace velmora::win32
