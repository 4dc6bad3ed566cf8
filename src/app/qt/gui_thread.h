#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QtGlobal>
#include <type_traits>
#include <utility>

namespace velmora::qt {

// Calls from a programming run's thread into the window. A run changes the status line and the
// progress bar thousands of times and must never wait for the window to paint: those changes
// are posted. It waits only where it needs an answer or the user: a selection, a message box.
// On the window's own thread both run the function at once.

// Runs `fn` on the thread of `owner`, after everything posted before it, without waiting.
template <class Fn>
void PostToWindow(QObject* owner, Fn&& fn) {
  if (QThread::currentThread() == owner->thread()) {
    fn();
    return;
  }
  if (!QMetaObject::invokeMethod(owner, std::forward<Fn>(fn), Qt::QueuedConnection))
    qWarning("velmora: a change to the window could not be posted");
}

// Runs `fn` on the thread of `owner`, after everything posted before it, and returns its result
// once it has run.
template <class Fn>
auto CallOnWindow(QObject* owner, Fn&& fn) -> std::invoke_result_t<Fn&> {
  using Result = std::invoke_result_t<Fn&>;
  if (QThread::currentThread() == owner->thread()) return fn();
  if constexpr (std::is_void_v<Result>) {
    if (!QMetaObject::invokeMethod(owner, fn, Qt::BlockingQueuedConnection))
      qWarning("velmora: a call into the window failed");
  } else {
    Result result{};
    if (!QMetaObject::invokeMethod(
            owner, [&result, &fn] { result = fn(); }, Qt::BlockingQueuedConnection))
      qWarning("velmora: a call into the window failed");
    return result;
  }
}

}  // namespace velmora::qt
