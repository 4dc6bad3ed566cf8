#pragma once

#include "phase_times.h"

namespace velmora::bench {

// The processor time, user and system, that the calling thread has used so far; zero when the
// system does not say.
[[nodiscard]] Nanos ThreadCpuTime();

// The same for the whole process: every thread of it, those already ended included.
[[nodiscard]] Nanos ProcessCpuTime();

}  // namespace velmora::bench
