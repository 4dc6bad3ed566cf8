/*
 * Builds one row of the hex view from left to right: offset, hex bytes, padding, characters.
 */
#include "view/hex_rows.h"

#include <algorithm>

namespace velmora {
namespace {

constexpr int kOffsetDigits = 5;
constexpr std::size_t kColumnGap = 2;
// The row's width less 16 characters: 72 - 16 = 56.
constexpr std::size_t kCharColumnStart = kHexRowChars - kHexBytesPerRow;
constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& text, std::size_t value, int digits) {
  // Highest digit first: five digits start at shift 16, so 0x1A0 gives "001A0".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    text.push_back(kHexDigits[(value >> shift) & 0xFU]);
}

char ShownChar(std::uint8_t byte) {
  const bool printable = byte >= 0x20 && byte <= 0x7E;
  return printable ? static_cast<char>(byte) : '.';
}

}  // namespace

std::string HexRowText(std::span<const std::uint8_t> image, std::size_t row) {
  if (row >= HexRowCount(image.size())) return {};
  const std::size_t offset = row * kHexBytesPerRow;
  const std::span<const std::uint8_t> bytes =
      image.subspan(offset, std::min(kHexBytesPerRow, image.size() - offset));
  std::string text;
  text.reserve(kHexRowChars);
  AppendHex(text, offset, kOffsetDigits);
  text.append(kColumnGap, ' ');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) text.push_back(' ');
    AppendHex(text, bytes[i], 2);
  }
  // A full row has 54 characters here and gets 2 spaces; a row of three bytes has 15 and gets 41.
  text.append(kCharColumnStart - text.size(), ' ');
  for (const std::uint8_t byte : bytes)
    text.push_back(ShownChar(byte));
  return text;
}

}  // namespace velmora
