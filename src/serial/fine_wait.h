#pragma once

#include <chrono>
#include <functional>

namespace velmora {

using WaitClock = std::chrono::steady_clock;

// The last stretch of a wait that a programming run spends watching the clock instead of
// asleep. The system wakes a sleeper 0.1 to 0.4 ms after its time on a virtual machine; a run
// waits a few times per block, and every late wake-up is time on the line lost. A sleeper
// woken this much before its deadline is on time far more often than not, and the spin costs
// at most this much processor time per wait.
inline constexpr std::chrono::microseconds kSpinWindow{250};

// Held by FineTimerScope: while it lives, this thread's waits end against the clock.
void EnterFineTiming();
void LeaveFineTiming();
[[nodiscard]] bool FineTimingOnThisThread();

// When a wait that ends at `deadline` should stop sleeping: kSpinWindow earlier under fine
// timing, the deadline itself otherwise.
[[nodiscard]] WaitClock::time_point WakeBefore(WaitClock::time_point deadline);

// Watches the clock until `deadline`, or until `done` (none: never) says the wait is over; true
// when `done` did. `done` is asked once more when the deadline has passed.
bool SpinUntil(WaitClock::time_point deadline, const std::function<bool()>& done = {});

}  // namespace velmora
