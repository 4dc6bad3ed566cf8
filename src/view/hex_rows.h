#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace velmora {

// How the hex view of the code image lays out its rows, for every front end: one row per 16
// bytes, reading "OOOOO  HH HH .. HH  cccccccccccccccc": the offset, the bytes in hex and the
// bytes as characters (printable ASCII as itself, anything else as '.'), the columns two
// spaces apart. Five digits reach every offset of a 128 KiB image; a larger image shows its
// offsets' low five digits.
inline constexpr std::size_t kHexBytesPerRow = 16;
inline constexpr std::size_t kHexRowChars = 5 + 2 + (kHexBytesPerRow * 3 - 1) + 2 + kHexBytesPerRow;

// The number of rows that show `size` bytes.
[[nodiscard]] constexpr std::size_t HexRowCount(std::size_t size) {
  return (size + kHexBytesPerRow - 1) / kHexBytesPerRow;
}

// The text of row `row` of `image`; empty for a row beyond the image. A short last row pads
// its hex column so that its characters line up with those of the full rows.
[[nodiscard]] std::string HexRowText(std::span<const std::uint8_t> image, std::size_t row);

}  // namespace velmora
