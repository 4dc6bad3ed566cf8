#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "production/serial_rule.h"

namespace velmora {

// How a production job numbers its chips, as a front end was told: the console's options
//   --job NAME --serial-at ADDR (--serial-format FMT [--serial-start N] [--serial-step K]
//   [--serial-end M] | --serial-list FILE)
// or the window's fields of the same names. Nothing given: no numbers.
struct SerialChoice {
  std::optional<std::string> job;
  std::optional<std::string> at;
  std::optional<std::string> format;
  std::optional<std::string> list;
  std::optional<std::uint64_t> start;
  std::optional<std::uint64_t> step;
  std::optional<std::uint64_t> end;
  bool overwrite = false;  // the field may lie over code

  [[nodiscard]] bool Any() const {
    return job || at || format || list || start || step || end || overwrite;
  }
};

// The rule the choice gives, checked against the part of row `part_row` (the field must lie in
// its flash). None: with why in `error` when the choice is wrong (a usage error), with `error`
// empty when it names no numbers.
[[nodiscard]] std::optional<SerialRule> SerialRuleOf(const SerialChoice& choice,
                                                     std::size_t part_row, std::string& error);

}  // namespace velmora
