#pragma once

#include <cstdint>

namespace velmora {

// Parity and stop-bit codes as ConfigureComPort takes them (the Windows DCB codes).
inline constexpr std::uint8_t kNoParity = 0;
inline constexpr std::uint8_t kOddParity = 1;
inline constexpr std::uint8_t kEvenParity = 2;
inline constexpr std::uint8_t kMarkParity = 3;
inline constexpr std::uint8_t kSpaceParity = 4;
inline constexpr std::uint8_t kOneStopBit = 0;
inline constexpr std::uint8_t kOneAndHalfStopBits = 1;  // only with 5 data bits
inline constexpr std::uint8_t kTwoStopBits = 2;         // not with 5 data bits

// The settings that ConfigureComPort changes; everything else about the line is fixed
// (transparent 8-bit transfer, no flow control of either kind, DTR and RTS dropped and left to
// SetDtr and ClearDtr) or kept as the device reported it.
struct LineSettings {
  std::uint32_t baud = 0;
  std::uint8_t data_bits = 8;  // 5 to 8
  bool parity_check = false;   // check received parity (fParity)
  std::uint8_t parity = kNoParity;
  std::uint8_t stop_bits = kOneStopBit;
};

}  // namespace velmora
