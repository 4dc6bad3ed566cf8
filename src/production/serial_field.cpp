/*
 * Places a serial number's field in a code image: one function tests it against the part's flash,
 * one finds code under it, and one writes it into a copy.
 */
#include "production/serial_field.h"

#include <algorithm>

#include "isp/part_catalogue.h"

namespace velmora {

bool FieldFitsPart(std::uint32_t address, std::size_t width, std::size_t part_row) {
  if (part_row >= PartCatalogue.size() || width == 0) return false;
  // Added in 64 bits: in 32, address 0xFFFFFFFF with width 2 would wrap to 1 and seem to fit.
  const std::uint64_t end = std::uint64_t{address} + width;  // one past the field
  return end <= PartCatalogue[part_row].SizeLimitBytes();
}

std::span<const std::uint8_t> CodeUnderField(std::span<const std::uint8_t> image,
                                             std::uint32_t address, std::size_t width) {
  // Also keeps the subtraction below from wrapping. With 100 bytes, a 4-byte field at 98 covers
  // the last 2.
  if (address >= image.size()) return {};
  const std::span<const std::uint8_t> under =
      image.subspan(address, std::min(width, image.size() - address));
  const bool blank = std::all_of(under.begin(), under.end(),
                                 [](std::uint8_t byte) { return byte == kErasedByte; });
  return blank ? std::span<const std::uint8_t>() : under;
}

std::vector<std::uint8_t> WithField(std::span<const std::uint8_t> image, std::uint32_t address,
                                    std::span<const std::uint8_t> field) {
  std::vector<std::uint8_t> copy(image.begin(), image.end());
  const std::size_t end = std::size_t{address} + field.size();
  // A 4-byte field at 110 grows a 100-byte image to 114, with bytes 100 to 109 left erased.
  if (copy.size() < end) copy.resize(end, kErasedByte);
  std::copy(field.begin(), field.end(), copy.begin() + address);
  return copy;
}

}  // namespace velmora
