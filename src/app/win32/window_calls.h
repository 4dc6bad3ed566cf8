#pragma once

#include <windows.h>

#include <functional>
#include <future>
#include <type_traits>

namespace velmora::win32 {

// Calls from a programming run's thread into the dialog, as posted messages so that they keep
// their order: the status and progress changes are posted without waiting; a selection or a
// message box is posted and waited for. On the dialog's own thread both run at once.
class WindowCalls {
 public:
  // The message that carries a call; the dialog procedure hands it to Run().
  static constexpr UINT kMessage = WM_APP + 1;

  // The dialog that runs the calls; on its own thread, before any call.
  void Attach(HWND dialog);
  [[nodiscard]] bool OnWindowThread() const { return GetCurrentThreadId() == thread_; }

  // Runs `call` on the dialog's thread after everything posted before it, without waiting.
  // False, with the call dropped and the reason printed, when the system refused the message.
  bool Post(std::function<void()> call) const;
  // Runs `call` on the dialog's thread after everything posted before it and returns its
  // result once it has run; a default result when it could not be posted.
  template <class Fn>
  auto Call(Fn call) const -> std::invoke_result_t<Fn&> {
    if (OnWindowThread()) return call();
    using Result = std::invoke_result_t<Fn&>;
    std::promise<Result> done;
    std::future<Result> result = done.get_future();
    const bool posted = Post([&call, &done] {
      if constexpr (std::is_void_v<Result>) {
        call();
        done.set_value();
      } else {
        done.set_value(call());
      }
    });
    if (!posted) return Result();
    return result.get();
  }

  // The dialog procedure's part: runs the call that a kMessage carries.
  static void Run(LPARAM carried);

 private:
  HWND dialog_ = nullptr;
  DWORD thread_ = 0;
};

}  // namespace velmora::win32
