#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

// One supported chip: the name shown in the part list and the highest address that code may
// occupy. The row index is what the settings file stores, so rows are never reordered.
struct PartRow {
  std::string_view name;
  std::uint32_t highest_code_address;

  [[nodiscard]] constexpr std::uint32_t SizeLimitBytes() const { return highest_code_address + 1; }
};

inline constexpr std::array<PartRow, 22> PartCatalogue = {{
    {"KX101", 0x0FFF},  {"KX102", 0x1FFF},  {"KX103", 0x37FF},  {"KX104", 0x7FFF},
    {"KX105", 0xFFFF},  {"KX106", 0xFFFF},  {"KX107", 0xFFFF},  {"KX108", 0x7FFF},
    {"KX109", 0xFFFF},  {"KX110", 0xFFFF},  {"KX111", 0x1FFFF}, {"KX112", 0x3FFF},
    {"KX113", 0x1FFFF}, {"KX114", 0x1FFFF}, {"KX115", 0x7FFF},  {"KX116", 0x1FFFF},
    {"KX117", 0x1FFFF}, {"KX118", 0x7FFF},  {"KX119", 0xFFFF},  {"KX120", 0x3FFF},
    {"KX121", 0x7FFF},  {"KX122", 0xFFFF},
}};

// The row selected when no choice has been saved: KX103.
inline constexpr std::uint8_t DefaultPartIndex = 2;

// Whether an image whose last byte lies at `last_address` fits the part of row `row` (0..21).
// An empty image has the last address 0xFFFFFFFF and fits no part.
[[nodiscard]] bool CodeFitsPart(std::size_t row, std::uint32_t last_address);

// The row of the part with this display name (exact match), if any.
[[nodiscard]] std::optional<std::size_t> FindPart(std::string_view name);

}  // namespace velmora
