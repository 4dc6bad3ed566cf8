#include <windows.h>

#include <csignal>
#include <cstdio>

#include "app/process_signals.h"

namespace velmora {
namespace {

// A console control handler gets no context of its own: the one ProcessSignals of the process
// is found here.
ProcessSignals* g_signals = nullptr;
void (*g_deliver)(ProcessSignals&, int) = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event) {
  // Ctrl-C and Ctrl-Break are the console's end requests; a console that closes, a log-off or
  // a shut-down end the process when this returns, whatever it answers, so they keep their
  // default course.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (g_signals == nullptr) return FALSE;
  g_deliver(*g_signals, SIGINT);
  return TRUE;
}

}  // namespace

struct ProcessSignals::Watcher {
  static void Deliver(ProcessSignals& signals, int signal) { signals.Deliver(signal); }
};

ProcessSignals::ProcessSignals() {
  g_signals = this;
  g_deliver = &Watcher::Deliver;
  if (::SetConsoleCtrlHandler(OnConsoleControl, TRUE) == 0) {
    std::fprintf(stderr, "velmora: cannot take over Ctrl-C (error %lu)\n", ::GetLastError());
    g_signals = nullptr;
    return;
  }
  ok_ = true;
}

ProcessSignals::~ProcessSignals() {
  if (!ok_) return;
  (void)::SetConsoleCtrlHandler(OnConsoleControl, FALSE);  // the process ends next
  std::lock_guard lock(mutex_);
  g_signals = nullptr;
}

void IgnoreBrokenPipes() {
  // Windows has no SIGPIPE: a write to a closed pipe fails with an error already.
}

}  // namespace velmora
