// termios2 lives in the kernel's own header, which clashes with <termios.h>: this file is the
// only one that uses it, and includes nothing that pulls in the C library's termios.
#include "serial/posix/termios_settings.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "serial/posix/errno_error.h"

namespace velmora::posix {
namespace {

struct CodeBits {
  std::uint8_t code;
  tcflag_t bits;
};

constexpr CodeBits kDataBits[] = {{5, CS5}, {6, CS6}, {7, CS7}, {8, CS8}};
constexpr CodeBits kParity[] = {{kNoParity, 0},
                                {kOddParity, PARENB | PARODD},
                                {kEvenParity, PARENB},
                                {kMarkParity, PARENB | PARODD | CMSPAR},
                                {kSpaceParity, PARENB | CMSPAR}};

// The control bits that the settings decide, and that the device must report back as asked.
constexpr tcflag_t kFrameBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

const CodeBits* Find(const CodeBits* first, const CodeBits* last, std::uint8_t code) {
  const CodeBits* found =
      std::find_if(first, last, [code](const CodeBits& row) { return row.code == code; });
  return found == last ? nullptr : found;
}

PortError Refused(std::string_view what) {
  return {std::string(what), std::make_error_code(std::errc::invalid_argument)};
}

// The frame bits for the data bits, parity and stop bits; false for a combination that a
// serial line cannot send (the same ones Windows refuses).
bool FrameBits(const LineSettings& settings, tcflag_t& bits, PortError& error) {
  const CodeBits* size = Find(std::begin(kDataBits), std::end(kDataBits), settings.data_bits);
  const CodeBits* parity = Find(std::begin(kParity), std::end(kParity), settings.parity);
  const bool five = settings.data_bits == 5;
  const bool stop_ok = settings.stop_bits == kOneStopBit ||
                       (settings.stop_bits == kOneAndHalfStopBits && five) ||
                       (settings.stop_bits == kTwoStopBits && !five);
  if (size == nullptr || parity == nullptr || !stop_ok) {
    error = Refused("data bits, parity or stop bits");
    return false;
  }
  // CSTOPB gives one and a half stop bits with five data bits, two otherwise.
  bits = size->bits | parity->bits | (settings.stop_bits == kOneStopBit ? 0 : CSTOPB);
  return true;
}

// Raw transfer: no line editing, echo, signals, translation of CR and NL, stripping of the
// eighth bit or output processing; no XON/XOFF (a pseudo-terminal starts with IXON on, which
// would swallow a 0x13 from the chip) and no RTS/CTS; modem status lines ignored. A read
// returns as soon as one byte is there: the deadlines are ours, kept with poll().
void MakeRaw(termios2& tio, tcflag_t frame_bits, bool parity_check) {
  tio.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL |
                   IUCLC | IXON | IXANY | IXOFF | IMAXBEL | IUTF8);
  if (parity_check) tio.c_iflag |= INPCK;
  tio.c_oflag &= ~OPOST;
  tio.c_lflag &= ~(ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOPRT | ECHOKE |
                   IEXTEN | TOSTOP);
  tio.c_cflag &= ~(kFrameBits | CRTSCTS);
  tio.c_cflag |= frame_bits | CREAD | CLOCAL;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
}

void SetRate(termios2& tio, std::uint32_t baud) {
  tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ospeed = baud;
  tio.c_ispeed = baud;
}

bool RateClose(speed_t got, std::uint32_t asked) {
  const double off = std::abs(static_cast<double>(got) - static_cast<double>(asked));
  return off <= kBaudToleranceRatio * asked;
}

// What the device reports after the write: drivers round a rate to what they can run at, or
// fall back to another when they cannot, and some adapters know fewer frame formats.
bool Verify(int fd, const termios2& asked, PortError& error) {
  termios2 now{};
  if (::ioctl(fd, TCGETS2, &now) != 0) {
    error = ErrnoError("TCGETS2");
    return false;
  }
  if (!RateClose(now.c_ospeed, asked.c_ospeed) || !RateClose(now.c_ispeed, asked.c_ispeed)) {
    error = Refused("baud rate");
    return false;
  }
  if ((now.c_cflag & kFrameBits) != (asked.c_cflag & kFrameBits)) {
    error = Refused("data bits, parity or stop bits");
    return false;
  }
  return true;
}

}  // namespace

ConfigureResult ApplyLineSettings(int fd, const LineSettings& settings, PortError& error) {
  // 1. The current settings.
  termios2 tio{};
  if (::ioctl(fd, TCGETS2, &tio) != 0) {
    error = ErrnoError("TCGETS2");
    return ConfigureResult::kNotRead;
  }
  // 2. Change what we decide; a rate of 0 or an impossible frame is refused as a device would.
  tcflag_t frame_bits = 0;
  if (settings.baud == 0) {
    error = Refused("baud rate");
    return ConfigureResult::kRefused;
  }
  if (!FrameBits(settings, frame_bits, error)) return ConfigureResult::kRefused;
  MakeRaw(tio, frame_bits, settings.parity_check);
  SetRate(tio, settings.baud);
  // 3. Write them at once: no waiting for output to drain, no flushing of what is queued.
  if (::ioctl(fd, TCSETS2, &tio) != 0) {
    error = ErrnoError("TCSETS2");
    return ConfigureResult::kRefused;
  }
  // 4. Check that the device took them.
  if (!Verify(fd, tio, error)) return ConfigureResult::kRefused;
  return ConfigureResult::kApplied;
}

}  // namespace velmora::posix
