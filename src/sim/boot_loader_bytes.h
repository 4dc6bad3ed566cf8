#pragma once

#include <array>
#include <cstdint>

// The bytes that the chip's boot loader understands and sends. The simulator keeps its own copy
// on purpose, apart from the host's protocol code: if either side gets a byte wrong, the other
// one notices.
namespace velmora::sim::wire {

inline constexpr std::uint8_t kProbe = 0x00;          // host: is a boot loader there?
inline constexpr std::uint8_t kEraseCommand = 0xC1;   // host: erase the flash
inline constexpr std::uint8_t kBlockCommand = 0xC2;   // host: a block follows
inline constexpr std::uint8_t kFinishCommand = 0xC3;  // host: the run is over
inline constexpr std::uint8_t kAck = 0x5A;            // chip: command taken
inline constexpr std::uint8_t kStatusOk = 0xA5;       // chip: erase or block done
inline constexpr std::uint8_t kStatusFailed = 0x00;   // chip: erase or block refused

inline constexpr std::uint32_t kDetectionBaud = 9600;  // the rate the boot loader wakes up at
inline constexpr std::uint32_t kMaxBlockBytes = 128;   // the chip's block buffer
inline constexpr std::uint32_t kFlashBytes = 131072;   // the largest flash the chip models
inline constexpr std::uint32_t kBitsPerByte = 10;      // start bit, 8 data bits, stop bit

// A baud code names the rate in thousands of baud, fraction dropped.
struct BaudCode {
  std::uint8_t code;
  std::uint32_t baud;
};

inline constexpr std::array<BaudCode, 6> kBaudCodes{{
    {0x09, 9600},
    {0x0E, 14400},
    {0x13, 19200},
    {0x26, 38400},
    {0x39, 57600},
    {0x73, 115200},
}};

inline constexpr std::uint8_t kDefaultBaudCode = 0x73;

// The rate that `code` names, or 0 when it names none.
[[nodiscard]] constexpr std::uint32_t BaudOfCode(std::uint8_t code) {
  for (const BaudCode& entry : kBaudCodes) {
    if (entry.code == code) return entry.baud;
  }
  return 0;
}

}  // namespace velmora::sim::wire
