#include "serial/pause.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/thread_cpu_time.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::ThreadCpuTime;

// A run's pauses as a run makes them: many short ones under the fine timer.
struct Pauses {
  Clock::duration shortest = Clock::duration::max();
  Clock::duration longest{};
  Clock::duration total{};
  std::chrono::nanoseconds cpu{};
};

Pauses MakePauses(std::uint32_t ms, int count) {
  const FineTimerScope fine_timer;
  Pauses pauses;
  const std::chrono::nanoseconds cpu_before = ThreadCpuTime();
  for (int i = 0; i < count; ++i) {
    const Clock::time_point start = Clock::now();
    PauseMs(ms);
    const Clock::duration took = Clock::now() - start;
    pauses.shortest = std::min(pauses.shortest, took);
    pauses.longest = std::max(pauses.longest, took);
    pauses.total += took;
  }
  pauses.cpu = ThreadCpuTime() - cpu_before;
  return pauses;
}

TEST(PauseMs, NeverEndsEarly) {
  for (const std::uint32_t ms : {1U, 5U}) {
    const Pauses pauses = MakePauses(ms, 20);
    EXPECT_GE(pauses.shortest, std::chrono::milliseconds(ms)) << ms << " ms";
    // An order of magnitude only: a busy machine may wake a sleeper late.
    EXPECT_LT(pauses.total, 20 * std::chrono::milliseconds(10 * ms)) << ms << " ms";
  }
}

// The processor time that `count` plain sleeps of `ms` take on this thread: what a wake-up
// costs here (a few microseconds on Linux; under Wine a round trip to its server, more when the
// machine is busy).
std::chrono::nanoseconds PlainSleepsCpu(std::uint32_t ms, int count) {
  const std::chrono::nanoseconds before = ThreadCpuTime();
  for (int i = 0; i < count; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return ThreadCpuTime() - before;
}

TEST(PauseMs, SleepsInsteadOfUsingTheProcessor) {
  // A pause that watched the clock for even its last quarter millisecond would use 50 ms of
  // processor time here beyond what sleeping costs, and hand its core to whatever else runs.
  const std::chrono::nanoseconds sleeping = PlainSleepsCpu(1, 200);
  const Pauses pauses = MakePauses(1, 200);
  EXPECT_LT(pauses.cpu - sleeping, 25ms)
      << pauses.cpu.count() / 1e6 << " ms over "
      << std::chrono::duration<double, std::milli>(pauses.total).count()
      << " ms of pauses; plain sleeps took " << sleeping.count() / 1e6 << " ms";
}

}  // namespace
}  // namespace velmora
