#pragma once

#include <chrono>
#include <string>

namespace velmora {

// "2026-12-17T18:20:07.123Z": ISO 8601 in UTC with milliseconds, as records keep their times.
[[nodiscard]] std::string IsoUtcMillis(std::chrono::system_clock::time_point time);

}  // namespace velmora
