#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "production/serial_rule.h"

namespace velmora {

// A range of numbers as the records keep it: the whole rule it began with, so that every
// station numbering chips from it writes the same bytes for the same number and stops at the
// same last one.
struct StoredRange {
  bool list = false;
  std::int64_t first = 0;
  std::int64_t step = 1;
  std::optional<std::string> list_sha256;
  // None in a range begun before the records kept the whole rule: the next station's rule
  // completes it.
  std::optional<std::string> format;  // as the command line names it: "u32le", "bcd:8"
  std::optional<std::int64_t> address;
  std::optional<std::int64_t> last;  // --serial-end; none: as far as the field holds

  [[nodiscard]] bool Complete() const { return address.has_value(); }
};

// The range that `rule` begins when its name is new.
[[nodiscard]] StoredRange RangeOf(const SerialRule& rule);

// Where `rule` differs from the range of its name, as a message that names the difference and
// what to give instead; none when the rule may go on with the range. A rule without a start
// goes on from the range's; an incomplete range is checked only for what it keeps.
[[nodiscard]] std::optional<std::string> RangeDifference(const SerialRule& rule,
                                                         const StoredRange& stored);

}  // namespace velmora
