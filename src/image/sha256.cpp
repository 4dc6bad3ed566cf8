/*
 * Writes a digest as hex text, high half of each byte first: 0x0A becomes "0a".
 */
#include "image/sha256.h"

namespace velmora {

std::string ToHex(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (const std::uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

}  // namespace velmora
