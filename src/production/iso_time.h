#pragma once

#include <chrono>
#include <string>

namespace velmora {

// "2026-12-17T18:20:07.123Z": ISO 8601 in UTC with milliseconds, as records keep their times.
[[nodiscard]] std::string IsoUtcMillis(std::chrono::system_clock::time_point time);

// "18:20:07": the local time of day, as a person at the station reads it.
[[nodiscard]] std::string LocalClock(std::chrono::system_clock::time_point time);

}  // namespace velmora
