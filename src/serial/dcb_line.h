#pragma once

#include <cstdint>

#include "serial/line_settings.h"

namespace velmora {

// The members of a Windows DCB that ConfigureComPort changes, as plain numbers: the rule is then
// the same code on every platform and is tested everywhere. The Windows backend copies them out
// of the DCB that GetCommState filled and back into it; every other member (XonLim, XoffLim,
// XonChar, XoffChar, ErrorChar, EofChar, EvtChar, ...) stays as the device reported it.
struct DcbLine {
  std::uint32_t baud_rate = 0;  // BaudRate
  std::uint32_t flags = 0;      // the packed bit fields, fBinary (bit 0) to fDummy2 (bits 15-31)
  std::uint8_t byte_size = 0;   // ByteSize
  std::uint8_t parity = 0;      // Parity
  std::uint8_t stop_bits = 0;   // StopBits

  friend bool operator==(const DcbLine&, const DcbLine&) = default;
};

// The bits of the packed flag word, in the order of the DCB's bit fields.
inline constexpr std::uint32_t kDcbBinary = 1u << 0;            // fBinary
inline constexpr std::uint32_t kDcbParity = 1u << 1;            // fParity
inline constexpr std::uint32_t kDcbOutxCtsFlow = 1u << 2;       // fOutxCtsFlow
inline constexpr std::uint32_t kDcbOutxDsrFlow = 1u << 3;       // fOutxDsrFlow
inline constexpr std::uint32_t kDcbDtrControl = 3u << 4;        // fDtrControl (0: disabled)
inline constexpr std::uint32_t kDcbDsrSensitivity = 1u << 6;    // fDsrSensitivity
inline constexpr std::uint32_t kDcbTxContinueOnXoff = 1u << 7;  // fTXContinueOnXoff
inline constexpr std::uint32_t kDcbOutX = 1u << 8;              // fOutX
inline constexpr std::uint32_t kDcbInX = 1u << 9;               // fInX
inline constexpr std::uint32_t kDcbErrorChar = 1u << 10;        // fErrorChar
inline constexpr std::uint32_t kDcbNull = 1u << 11;             // fNull
inline constexpr std::uint32_t kDcbRtsControl = 3u << 12;       // fRtsControl (0: disabled)
inline constexpr std::uint32_t kDcbAbortOnError = 1u << 14;     // fAbortOnError
inline constexpr std::uint32_t kDcbDummy2 = 0xFFFFFFFFu << 15;  // fDummy2, 17 bits

// The flag word ConfigureComPort writes: transparent 8-bit transfer (fBinary), parity checking
// as asked, no flow control of either kind, DTR and RTS held low (left to SetDtr and ClearDtr),
// nulls kept, and every transfer aborted after a line error (fAbortOnError) so that the error is
// seen. fTXContinueOnXoff and fErrorChar matter only with the flow control and parity
// replacement that are off here, so they stay as reported, as does fDummy2.
[[nodiscard]] std::uint32_t DcbFlagWord(std::uint32_t reported, bool parity_check);

// The reported members with the line settings applied: rate, data bits, parity and stop-bit
// codes as given, and the flag word above. The codes are the DCB's own (line_settings.h);
// whether the device can run them is for SetCommState to say.
[[nodiscard]] DcbLine ConfigureDcbLine(const DcbLine& reported, const LineSettings& settings);

}  // namespace velmora
