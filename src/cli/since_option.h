#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::cli {

// report --since: a moment in UTC ("2026-12-17", "2026-12-17T09:00", "2026-12-17 09:00:30",
// a trailing Z allowed) or a time back from `now` ("90m", "12h", "7d"). As the records write
// their times (ISO 8601, UTC, milliseconds), so that the two compare as texts; none for
// anything else.
[[nodiscard]] std::optional<std::string> ParseSince(std::string_view text,
                                                    std::chrono::system_clock::time_point now);

}  // namespace velmora::cli
