#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// How a chip's own number is written into its copy of the image.
enum class SerialEncoding {
  kU16Le,  // two bytes, least significant first
  kU16Be,  // two bytes, most significant first
  kU32Le,
  kU32Be,
  kBcd,    // D decimal digits, two a byte, most significant first (an odd D leaves a 0 nibble)
  kAscii,  // D decimal digits as characters, zero-padded
};

struct SerialFormat {
  SerialEncoding encoding = SerialEncoding::kU16Le;
  std::uint32_t digits = 0;  // of kBcd and kAscii

  // Bytes the field takes in the image.
  [[nodiscard]] std::size_t Width() const;
  // The largest number the field holds.
  [[nodiscard]] std::uint64_t Largest() const;
  // As the command line names it: "u16le", "bcd:8", "ascii:6".
  [[nodiscard]] std::string Name() const;
};

// The most digits of bcd:D and ascii:D: every number of that many digits fits 64 bits.
inline constexpr std::uint32_t kMostSerialDigits = 19;

// "u16le", "u16be", "u32le", "u32be", "bcd:D" or "ascii:D" with D from 1 to
// kMostSerialDigits; none, with why in `error`, for anything else.
[[nodiscard]] std::optional<SerialFormat> ParseSerialFormat(std::string_view text,
                                                            std::string& error);

// The field's bytes for `value`; none when the value does not fit the field.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> EncodeSerial(const SerialFormat& format,
                                                                    std::uint64_t value);

}  // namespace velmora
