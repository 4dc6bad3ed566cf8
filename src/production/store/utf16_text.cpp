/*
 * Converts text between UTF-8 and UTF-16 strictly, one code point at a time. Malformed input makes
 * either conversion return false instead of putting in a replacement character, and the output
 * then holds what was converted before the fault. Both directions refuse lone surrogates.
 */
#include "production/store/utf16_text.h"

#include <cstdint>

namespace velmora {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// The code point that starts at `at`, moving `at` past it; false for an invalid sequence.
bool NextCodePoint(std::string_view utf8, std::size_t& at, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(utf8[i]); };
  const std::uint8_t lead = byte(at);
  std::size_t length = 1;
  char32_t least = 0;  // the smallest code point of this length: less is an overlong form
  if (lead < 0x80) {
    c = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    c = lead & 0x1F;
    length = 2;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    c = lead & 0x0F;
    length = 3;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    c = lead & 0x07;
    length = 4;
    least = 0x10000;
  } else {
    // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a sequence.
    return false;
  }
  // The sequence must fit in what is left, so the loop below never reads past the end.
  if (utf8.size() - at < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  // C0 80, for example, decodes to 0, below the 0x80 that two bytes must reach, and is refused.
  if (c < least || c > kLastCodePoint || IsSurrogate(c)) return false;
  at += length;
  return true;
}

void AppendUtf8(char32_t c, std::string& utf8) {
  if (c < 0x80) {
    utf8 += static_cast<char>(c);
  } else if (c < 0x800) {
    utf8 += static_cast<char>(0xC0 | (c >> 6));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (c >> 12));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    utf8 += static_cast<char>(0xF0 | (c >> 18));
    utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

bool Utf16FromUtf8(std::string_view utf8, std::u16string& utf16) {
  utf16.clear();
  // Enough for the whole result: no sequence yields more UTF-16 units than it has bytes.
  utf16.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t c = 0;
    if (!NextCodePoint(utf8, at, c)) return false;
    if (c < 0x10000) {
      utf16 += static_cast<char16_t>(c);
    } else {
      // U+1F600 leaves 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
      // give 0xDE00.
      c -= 0x10000;
      utf16 += static_cast<char16_t>(0xD800 | (c >> 10));
      utf16 += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
  }
  return true;
}

bool Utf8FromUtf16(std::u16string_view utf16, std::string& utf8) {
  utf8.clear();
  // Only a first guess: one unit can need three bytes, and the string then grows.
  utf8.reserve(utf16.size());
  for (std::size_t at = 0; at < utf16.size(); ++at) {
    char32_t c = utf16[at];
    if (c >= 0xD800 && c <= 0xDBFF) {  // a high surrogate: its low one must follow
      // The end is tested first, so a high surrogate in last place is refused without reading
      // beyond it.
      if (at + 1 == utf16.size() || utf16[at + 1] < 0xDC00 || utf16[at + 1] > 0xDFFF) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++at] - 0xDC00);
    } else if (IsSurrogate(c)) {
      return false;
    }
    AppendUtf8(c, utf8);
  }
  return true;
}

}  // namespace velmora
