#pragma once

#include <functional>
#include <thread>

namespace velmora {

// The thread of a window's programming run. The run's work goes on a thread of its own, so the
// window keeps its event loop; when the work is over, the thread posts its end to the window's
// thread, which joins it there and then runs the window's own end of the run (input back, a
// close that waited). Both windows, Qt's and Win32's, run their Update command through it; each
// gives it the way to post a call to its own thread.
//
// Start and Running belong to the window's thread. The window lets a started run reach its end
// before the object goes: the destructor joins a thread that is still going, and a run waiting
// for a box of the window would wait for ever.
class RunThread {
 public:
  // Runs a call on the window's thread later, after everything posted before it; it must not
  // wait for that call.
  using Poster = std::function<void(std::function<void()> call)>;

  explicit RunThread(Poster post_to_window) : post_(std::move(post_to_window)) {}
  ~RunThread();
  RunThread(const RunThread&) = delete;
  RunThread& operator=(const RunThread&) = delete;

  // Runs `work` on a new thread; once it is over, `ended` runs on the window's thread, after the
  // thread was joined. False, with nothing started, while a run is still going: one run at a
  // time is the command gate's rule, so that is a fault of the caller.
  [[nodiscard]] bool Start(std::function<void()> work, std::function<void()> ended);
  // From Start until the run's end has been posted back and handled (just before `ended`).
  [[nodiscard]] bool Running() const { return thread_.joinable(); }

 private:
  Poster post_;
  std::thread thread_;
};

}  // namespace velmora
