#include "production/serial_field.h"

#include <algorithm>

#include "isp/part_catalogue.h"

namespace velmora {

bool FieldFitsPart(std::uint32_t address, std::size_t width, std::size_t part_row) {
  if (part_row >= PartCatalogue.size() || width == 0) return false;
  const std::uint64_t end = std::uint64_t{address} + width;  // one past the field
  return end <= PartCatalogue[part_row].SizeLimitBytes();
}

std::vector<std::uint8_t> WithField(std::span<const std::uint8_t> image, std::uint32_t address,
                                    std::span<const std::uint8_t> field) {
  std::vector<std::uint8_t> copy(image.begin(), image.end());
  const std::size_t end = std::size_t{address} + field.size();
  if (copy.size() < end) copy.resize(end, kErasedByte);
  std::copy(field.begin(), field.end(), copy.begin() + address);
  return copy;
}

}  // namespace velmora
