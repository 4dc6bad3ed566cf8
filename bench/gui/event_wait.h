#pragma once

#include <chrono>
#include <functional>

namespace velmora::bench {

// Runs the events of this thread until `done` holds or `limit` has passed; whether it held.
// It spins rather than sleeps, so the moment `done` comes true is noticed at once: meant for
// waits of milliseconds, with nothing else of ours competing for the core.
[[nodiscard]] bool SpinEventsUntil(const std::function<bool()>& done,
                                   std::chrono::milliseconds limit);

}  // namespace velmora::bench
