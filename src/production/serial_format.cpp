/*
 * Turns the command line's name of an encoding into a SerialFormat and back, and a number into the
 * bytes of that encoding. Two constant tables drive parsing, naming and widths; whatever is not in
 * the fixed table is handled as decimal, sized by its digit count. EncodeSerial compares the value
 * with Largest() before it converts anything, because the digit and byte steps after it would
 * silently drop whatever does not fit. Nothing is kept between calls.
 */
#include "production/serial_format.h"

#include <array>
#include <charconv>

namespace velmora {
namespace {

// The fixed-width encodings, their names and widths: one table for parsing and naming.
struct FixedEncoding {
  std::string_view name;
  SerialEncoding encoding;
  std::size_t width;
  bool big_endian;
};
constexpr std::array<FixedEncoding, 4> kFixedEncodings = {{
    {"u16le", SerialEncoding::kU16Le, 2, false},
    {"u16be", SerialEncoding::kU16Be, 2, true},
    {"u32le", SerialEncoding::kU32Le, 4, false},
    {"u32be", SerialEncoding::kU32Be, 4, true},
}};

// The decimal encodings by their prefix before the digit count.
struct DecimalEncoding {
  std::string_view prefix;
  SerialEncoding encoding;
};
constexpr std::array<DecimalEncoding, 2> kDecimalEncodings = {{
    {"bcd:", SerialEncoding::kBcd},
    {"ascii:", SerialEncoding::kAscii},
}};

// Null is the normal answer for kBcd and kAscii, and callers branch on it. The pointer leads into
// the constant table, so it stays valid.
const FixedEncoding* FixedOf(SerialEncoding encoding) {
  for (const FixedEncoding& fixed : kFixedEncodings)
    if (fixed.encoding == encoding) return &fixed;
  return nullptr;
}

// Fits 64 bits up to an exponent of 19 (10^19 is below 2^64, about 1.8 * 10^19); 20 would wrap.
// kMostSerialDigits keeps parsed formats within that.
std::uint64_t PowerOfTen(std::uint32_t exponent) {
  std::uint64_t power = 1;
  for (std::uint32_t i = 0; i < exponent; ++i)
    power *= 10;
  return power;
}

// The value's decimal digits, zero-padded to `count`, most significant first.
std::vector<std::uint8_t> DecimalDigits(std::uint64_t value, std::uint32_t count) {
  std::vector<std::uint8_t> digits(count);
  // Fills from the last place backwards: 42 with a count of 4 gives 0, 0, 4, 2. The test comes
  // before the decrement, so the unsigned index never goes below 0 inside the loop.
  for (std::uint32_t i = count; i-- > 0; value /= 10)
    digits[i] = static_cast<std::uint8_t>(value % 10);
  return digits;
}

std::vector<std::uint8_t> PackBcd(const std::vector<std::uint8_t>& digits) {
  // An odd count leaves the first byte's high nibble 0.
  const std::size_t width = (digits.size() + 1) / 2;
  std::vector<std::uint8_t> bytes(width, 0);
  // 1 for an odd count, else 0. Digits 1, 2, 3 take two bytes and land on nibbles 1, 2 and 3,
  // giving 0x01 0x23.
  const std::size_t pad = width * 2 - digits.size();
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const std::size_t nibble = i + pad;
    bytes[nibble / 2] |= static_cast<std::uint8_t>(digits[i] << (nibble % 2 == 0 ? 4 : 0));
  }
  return bytes;
}

// 'text', for a message. Appended rather than prefixed with +: GCC 12 warns wrongly about the
// copy inside a string prefixed to another (-Wrestrict).
std::string Quoted(std::string_view text) {
  return std::string("'").append(text).append("'");
}

}  // namespace

std::size_t SerialFormat::Width() const {
  if (const FixedEncoding* fixed = FixedOf(encoding)) return fixed->width;
  return encoding == SerialEncoding::kBcd ? (digits + 1) / 2 : digits;
}

std::uint64_t SerialFormat::Largest() const {
  // Shifting a 64-bit one lets width 4 give 2^32 - 1 = 4294967295. A table entry 8 bytes wide
  // would shift by 64, which is undefined.
  if (const FixedEncoding* fixed = FixedOf(encoding))
    return (std::uint64_t{1} << (fixed->width * 8)) - 1;
  return PowerOfTen(digits) - 1;
}

std::string SerialFormat::Name() const {
  if (const FixedEncoding* fixed = FixedOf(encoding)) return std::string(fixed->name);
  for (const DecimalEncoding& decimal : kDecimalEncodings)
    if (decimal.encoding == encoding) return std::string(decimal.prefix) + std::to_string(digits);
  return {};
}

std::optional<SerialFormat> ParseSerialFormat(std::string_view text, std::string& error) {
  for (const FixedEncoding& fixed : kFixedEncodings)
    if (text == fixed.name) return SerialFormat{fixed.encoding, 0};
  for (const DecimalEncoding& decimal : kDecimalEncodings) {
    // Neither prefix begins the other, so the first match settles the encoding and the loop body
    // returns either way.
    if (!text.starts_with(decimal.prefix)) continue;
    const std::string_view count = text.substr(decimal.prefix.size());
    std::uint32_t digits = 0;
    // from_chars stops at the first character that is no digit and still reports success, so
    // "bcd:8x" is caught only by comparing `end` with the end of the text. A number too large for
    // 32 bits comes back as a failure.
    const auto [end, failure] = std::from_chars(count.data(), count.data() + count.size(), digits);
    if (count.empty() || failure != std::errc{} || end != count.data() + count.size() ||
        digits < 1 || digits > kMostSerialDigits) {
      error = Quoted(text) + ": the digits must be a number from 1 to " +
              std::to_string(kMostSerialDigits);
      return std::nullopt;
    }
    return SerialFormat{decimal.encoding, digits};
  }
  error = Quoted(text) + " is none of u16le, u16be, u32le, u32be, bcd:D, ascii:D";
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> EncodeSerial(const SerialFormat& format,
                                                      std::uint64_t value) {
  if (value > format.Largest()) return std::nullopt;
  if (const FixedEncoding* fixed = FixedOf(format.encoding)) {
    std::vector<std::uint8_t> bytes(fixed->width);
    for (std::size_t i = 0; i < fixed->width; ++i) {
      // Step i takes the byte of weight 256^i. For u32be and 0x12345678, step 0 puts 0x78 at index
      // 3; for u32le it goes to index 0.
      const std::size_t at = fixed->big_endian ? fixed->width - 1 - i : i;
      bytes[at] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return bytes;
  }
  std::vector<std::uint8_t> digits = DecimalDigits(value, format.digits);
  if (format.encoding == SerialEncoding::kBcd) return PackBcd(digits);
  for (std::uint8_t& digit : digits)
    digit = static_cast<std::uint8_t>('0' + digit);
  return digits;
}

}  // namespace velmora
