#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "production/serial_format.h"

namespace velmora {

// The highest number a database row holds (a signed 64-bit integer): a range ends there at most.
inline constexpr std::uint64_t kHighestStoredSerial =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// How a job gives each chip a number of its own and where the number goes in the chip's image.
// The numbers belong to a named range that outlives the job (`name`): a later job of the same
// name goes on where the last one stopped. A list's numbers are its values' positions, from 1.
struct SerialRule {
  std::string name;                    // the range: --job
  std::uint32_t address = 0;           // of the field in the image
  std::optional<SerialFormat> format;  // none: the values of `list`
  std::vector<std::vector<std::uint8_t>> list;
  std::string list_sha256;             // identifies the list, so that a range keeps its own
  std::optional<std::uint64_t> start;  // the first number; none: the range's, already known
  std::uint64_t step = 1;
  std::optional<std::uint64_t> end;  // the last number that may be given
  // Whether the field may lie over bytes of the image that are not blank (--serial-overwrite):
  // a choice of this job's, not part of the range's rule.
  bool overwrite = false;

  [[nodiscard]] bool IsList() const { return !format.has_value(); }
  // The first number of a new range.
  [[nodiscard]] std::uint64_t First() const { return IsList() ? 1 : start.value_or(0); }
  // The last number that may be given: --serial-end, else what the field or list holds.
  [[nodiscard]] std::uint64_t Last() const;
  // Bytes the field takes (a list's longest value).
  [[nodiscard]] std::size_t Width() const;
  // The field's bytes for `number`; none when it is outside the range.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> Field(std::uint64_t number) const;
  // The number as a record shows it: decimal, or a list's value as hex bytes ("00:1A:2B").
  [[nodiscard]] std::string Shown(std::uint64_t number) const;
  // The rule as the job's record keeps it: "u32le at 0x7FF0, step 1, to 1999".
  [[nodiscard]] std::string Text() const;
};

}  // namespace velmora
