#pragma once

#include <cstdint>

#include "phase_times.h"

namespace velmora::bench {

// Start-up to "Ready...": `runs` windows, each over a fresh settings folder and the system's
// device table (the real probe of all 256 port names), each timed from its construction until
// it is exposed and painted ready. `app_construction` is how long the QApplication took, shown
// beside them. False when a window did not come up.
[[nodiscard]] bool RunStartCase(std::uint32_t runs, Nanos app_construction);

}  // namespace velmora::bench
