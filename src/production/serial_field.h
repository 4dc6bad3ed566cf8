#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// The bytes of erased flash: what a gap between the image's end and a number written beyond it
// holds, as the chip would have it after the erase.
inline constexpr std::uint8_t kErasedByte = 0xFF;

// Whether a field of `width` bytes at `address` lies inside the flash of the part of row
// `part_row` of the catalogue.
[[nodiscard]] bool FieldFitsPart(std::uint32_t address, std::size_t width, std::size_t part_row);

// Where a field of `width` bytes at `address` would lie over bytes of `image` that are not
// blank (kErasedByte): the image's bytes under the field (those inside the image); empty when
// the field lies over blank bytes or past the image's end only.
[[nodiscard]] std::span<const std::uint8_t> CodeUnderField(std::span<const std::uint8_t> image,
                                                           std::uint32_t address,
                                                           std::size_t width);

// A chip's own copy of `image` with `field` written at `address`. An image that ends before the
// field's end grows to it, the gap filled with kErasedByte.
[[nodiscard]] std::vector<std::uint8_t> WithField(std::span<const std::uint8_t> image,
                                                  std::uint32_t address,
                                                  std::span<const std::uint8_t> field);

}  // namespace velmora
