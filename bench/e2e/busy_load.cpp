#include "busy_load.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace velmora::bench {
namespace {

[[noreturn]] void SpinForever() {
  volatile unsigned long work = 0;
  for (;;)
    work = work * 3 + 1;
}

}  // namespace

BusyLoad::BusyLoad(unsigned loops, BusySession session) {
  for (unsigned i = 0; i < loops; ++i) {
    const pid_t child = ::fork();
    if (child == 0) {
      // A child of a fork is never a group leader, so this cannot fail; it still dies with its
      // parent's kill, which goes by process id.
      if (session == BusySession::kApart) (void)::setsid();
      SpinForever();
    }
    if (child < 0) {
      std::perror("busy load: fork");
      continue;
    }
    children_.push_back(child);
  }
}

BusyLoad::~BusyLoad() {
  for (const pid_t child : children_) {
    if (::kill(child, SIGKILL) != 0) std::perror("busy load: kill");
  }
  for (const pid_t child : children_) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child) std::perror("busy load: waitpid");
  }
}

unsigned LoopsPerCore() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

}  // namespace velmora::bench
