#pragma once

#include <string>

#include "sim/simulator.h"

namespace velmora::bench {

// Starts `chip`'s thread. With `fine_timer` the thread wakes for each of its replies as close to
// the wire model's time as the system allows: a real chip has no timer slack, and the
// simulator's own lateness is none of the host's. A thread takes its timer slack from the thread
// that makes it, so the slack is lowered around Start() alone.
[[nodiscard]] bool StartChip(sim::Simulator& chip, bool fine_timer, std::string& error);

}  // namespace velmora::bench
