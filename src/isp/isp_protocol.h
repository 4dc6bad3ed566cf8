#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace velmora {

// The bytes of the boot loader's protocol. The PC always speaks first; the chip only answers.
inline constexpr std::uint8_t kProbe = 0x00;         // at 9600 baud: is a boot loader there?
inline constexpr std::uint8_t kErase = 0xC1;         // first command at the named rate
inline constexpr std::uint8_t kProgramBlock = 0xC2;  // then length, data, sum high, sum low
inline constexpr std::uint8_t kFinish = 0xC3;        // after a successful run
inline constexpr std::uint8_t kAck = 0x5A;           // a command byte was accepted
inline constexpr std::uint8_t kStatusOk = 0xA5;      // the erase, or the block, succeeded

inline constexpr std::uint32_t BlockSize = 128;       // bytes of a full block, and its length byte
inline constexpr std::uint32_t DetectAttempts = 600;  // probes before detection gives up
inline constexpr std::uint32_t ReopenTries = 3;       // re-opens after a probe cannot be written

inline constexpr std::uint32_t kDetectBaud = 9600;
inline constexpr std::uint32_t kDetectTimeoutMs = 2;      // a one-byte read gives up after 3 ms
inline constexpr std::uint32_t kProgramTimeoutMs = 1000;  // ... after 1001 ms

// Pauses of the exchanges, all on the calling thread.
inline constexpr std::uint32_t kDtrPulseMs = 10;           // once per detection
inline constexpr std::uint32_t kBaudSwitchPauseMs = 1000;  // after the baud code, before re-opening
inline constexpr std::uint32_t kAfterCommandMs = 1;
inline constexpr std::uint32_t kAfterLengthMs = 1;
inline constexpr std::uint32_t kAfterDataMs = 5;
inline constexpr std::uint32_t kAfterSumByteMs = 1;

// The boot loader names the rate of the rest of the run by its thousands of baud.
struct BaudCode {
  std::uint8_t code;
  std::uint32_t baud;
};
inline constexpr std::array<BaudCode, 6> kBaudCodes = {{
    {0x09, 9600},
    {0x0E, 14400},
    {0x13, 19200},
    {0x26, 38400},
    {0x39, 57600},
    {0x73, 115200},
}};

// The rate that a baud code names; none for any other byte.
[[nodiscard]] constexpr std::optional<std::uint32_t> BaudRateOfCode(std::uint8_t code) {
  for (const BaudCode& entry : kBaudCodes) {
    if (entry.code == code) return entry.baud;
  }
  return std::nullopt;
}

}  // namespace velmora
