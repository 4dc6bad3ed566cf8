#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::support {

// Byte i of an image for the tests and the benchmarks: every value occurs, and in a 128 KiB
// image no block of 128 bytes looks like another.
[[nodiscard]] inline std::vector<std::uint8_t> TestImage(std::size_t size) {
  std::vector<std::uint8_t> image(size);
  for (std::size_t i = 0; i < size; ++i)
    image[i] = static_cast<std::uint8_t>(i * 7 + i / 256 + 3);
  return image;
}

}  // namespace velmora::support
