/*
 * Helpers around a code image: they choose between Intel HEX and raw binary by format word or file
 * name, add up bytes, and format the size and checksum as text.
 */
#include "image/code_image.h"

#include <cstdio>
#include <numeric>

namespace velmora {

bool IsHexFileName(std::string_view path) {
  // Only the name counts: a '.' in a folder name is no extension.
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = name.substr(dot + 1);
  auto is = [&](std::size_t i, char lower) {
    return ext[i] == lower || ext[i] == static_cast<char>(lower - 'a' + 'A');
  };
  // The length is tested first, since the lambda indexes `ext` unchecked.
  return ext.size() >= 3 && is(0, 'h') && is(1, 'e') && is(2, 'x');
}

bool ReadsAsHex(std::string_view format, std::string_view path) {
  // A format other than "auto" or "hex" means raw binary, whatever the name.
  return format == "auto" ? IsHexFileName(path) : format == "hex";
}

std::uint32_t SumBytes(std::span<const std::uint8_t> bytes) {
  return std::accumulate(bytes.begin(), bytes.end(), std::uint32_t{0},
                         [](std::uint32_t sum, std::uint8_t b) { return sum + b; });
}

std::string FormatCodeSize(std::uint32_t size) {
  return std::to_string(size) + " Bytes";
}

std::string FormatChecksum(std::uint32_t checksum) {
  // Holds "0x", four digits and the null, seven characters; the mask guarantees four digits, so
  // 0x12345 gives "0x2345".
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(checksum & 0xFFFFu));
  return text;
}

}  // namespace velmora
