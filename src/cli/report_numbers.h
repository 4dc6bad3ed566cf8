#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "production/job_report.h"

namespace velmora::cli {

// The report's serial numbers, in every form: the numbers a port's passed chips hold, the void
// numbers of each range and any number used twice.
//
// A counted number shows as written ("1042"); a list's number as its position in the list
// ("#17"), since its value, hex bytes ("00:1A:2B:3C:4D:5E"), would fill a table's column with
// one entry (the chips' rows and the JSON keep the values).

// The most characters of a port's numbers in a table; more end in "... (N more)".
inline constexpr std::size_t kMostSerialsChars = 40;

// A port's numbers as runs: "100, 103", "100-102, 105"; "#1-#3, #7" for a list. `most_chars`
// 0: all of them; else as many runs as fit, then ", ... (N more)" (N numbers).
[[nodiscard]] std::string SerialsText(const PortReport& port, const StoredJob& job,
                                      std::size_t most_chars);
// The heading of that column: "Serials", with the step when numbers go more than 1 apart (a
// run 1-5 in steps of 2 is 1, 3, 5).
[[nodiscard]] std::string SerialsHeading(const StoredJob& job);

// Lines that open a table whose ranges have a number used twice, so that nobody misses it; ""
// when none has.
[[nodiscard]] std::string UsedTwiceWarning(const std::vector<JobReport>& reports);
// Each range of the jobs once, after them: its numbers used twice and its void numbers.
[[nodiscard]] std::string RangesTable(const std::vector<JobReport>& reports);

// A range's void numbers and its numbers used twice as one CSV field each: "1004, 1007".
[[nodiscard]] std::string VoidNumbersField(const RangeNumbers& range);
[[nodiscard]] std::string UsedTwiceField(const RangeNumbers& range);

// A port's runs of numbers, each with its first and last as written and as numbers.
[[nodiscard]] nlohmann::ordered_json SerialRunsJson(const PortReport& port);
// A range's void numbers and numbers used twice; empty arrays for none (or no range).
[[nodiscard]] nlohmann::ordered_json VoidNumbersJson(const RangeNumbers* range);
[[nodiscard]] nlohmann::ordered_json UsedTwiceJson(const RangeNumbers* range);

// A text as JSON: null for "", which the records keep for "none".
[[nodiscard]] nlohmann::ordered_json NullIfEmpty(const std::string& text);

// One line for the error output per number used twice: which, where, and what to do.
[[nodiscard]] std::vector<std::string> UsedTwiceMessages(const std::vector<RangeNumbers>& ranges);

}  // namespace velmora::cli
