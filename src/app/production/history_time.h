#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace velmora {

// The moment a chip ended as the station's clock on the wall reads it: the local time zone the
// program runs in. None when the system cannot tell it.
[[nodiscard]] std::optional<std::chrono::local_seconds> LocalTimeOf(
    std::chrono::system_clock::time_point time);

// What the history's Time column says of a chip that ended at `ended`: the time of day alone
// for a chip of `today` ("14:03:22"), and the date before it for any other ("2026-12-17
// 14:03:22"), so that a row left from yesterday's shift is not read as today's.
[[nodiscard]] std::string HistoryTime(std::chrono::local_seconds ended,
                                      std::chrono::local_days today);

}  // namespace velmora
