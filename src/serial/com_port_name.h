#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

inline constexpr std::size_t kComPortNameBytes = 16;
inline constexpr std::uint32_t kFirstComPort = 1;
inline constexpr std::uint32_t kLastComPort = 256;

// The prefix of every port name the program builds; the user sees a name without its first
// four characters ("\\.\COM1" shows as COM1).
inline constexpr std::string_view kComPortNamePrefix = "\\\\.\\COM";
inline constexpr std::size_t kHiddenPrefixChars = 4;

// A serial port's name as stored, shown and compared: 8-bit characters and a terminating zero
// in a 16-byte record, so at most 15 characters. Two names are equal when all 16 bytes are.
struct ComPortName {
  std::array<char, kComPortNameBytes> bytes{};

  // The text up to the first zero byte.
  [[nodiscard]] std::string_view Text() const;
  // The text from its fifth character on, as the port list shows it; empty for a text of four
  // characters or fewer.
  [[nodiscard]] std::string_view Shown() const;
  [[nodiscard]] bool Empty() const { return bytes[0] == '\0'; }

  friend bool operator==(const ComPortName&, const ComPortName&) = default;
};

// "\\.\COM" and the decimal digits of n without leading zeros, for n from 1 to 256; an empty
// name for any other n.
[[nodiscard]] ComPortName MakeComPortName(std::uint32_t n);

// The port number of a name exactly as MakeComPortName builds it; none for any other text
// ("\\.\COM007", "\\.\com1", "\\.\COM257", "/dev/ttyS0").
[[nodiscard]] std::optional<std::uint32_t> ComPortNumber(const ComPortName& name);

}  // namespace velmora
