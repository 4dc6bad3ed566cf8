#pragma once

#include <sys/types.h>

#include <vector>

namespace velmora::bench {

// Where the busy loops run, as the scheduler groups processes. Linux with automatic grouping
// shares the processor between sessions first and between the processes of a session after:
// loops in the benchmark's own session compete with its threads inside that share, while a
// program started from another terminal is a session of its own.
enum class BusySession {
  kShared,  // the benchmark's session, as forked
  kApart,   // each loop a session of its own
};

// Processes that keep the processor busy beside a run, as a user's build or browser does: each
// one a loop that never waits, until the object goes. Separate processes rather than threads of
// the benchmark, so that the scheduler treats them as it treats the other programs of a machine.
class BusyLoad {
 public:
  explicit BusyLoad(unsigned loops, BusySession session = BusySession::kShared);
  ~BusyLoad();
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;

  // How many loops were started (fewer than asked when a fork failed; each failure is printed).
  [[nodiscard]] unsigned Running() const { return static_cast<unsigned>(children_.size()); }

 private:
  std::vector<pid_t> children_;
};

// One busy loop per processor core, as the system counts them (at least one).
[[nodiscard]] unsigned LoopsPerCore();

}  // namespace velmora::bench
