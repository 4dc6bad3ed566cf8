#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "production/serial_rule.h"

namespace velmora::cli {

// The produce command's options for a number of each chip's own:
//   --job NAME --serial-at ADDR (--serial-format FMT [--serial-start N] [--serial-step K]
//   [--serial-end M] | --serial-list FILE)
struct SerialOptions {
  std::optional<std::string> job;
  std::optional<std::string> at;
  std::optional<std::string> format;
  std::optional<std::string> list;
  std::optional<std::uint64_t> start;
  std::optional<std::uint64_t> step;
  std::optional<std::uint64_t> end;

  void Register(CLI::App& command);
  [[nodiscard]] bool Any() const { return job || at || format || list || start || step || end; }
};

// The rule the options give, checked against the part of row `part_row` (the field must lie in
// its flash). None: with why in `error` when the options are wrong (a usage error), with
// `error` empty when none was given.
[[nodiscard]] std::optional<SerialRule> SerialRuleOf(const SerialOptions& options,
                                                     std::size_t part_row, std::string& error);

}  // namespace velmora::cli
