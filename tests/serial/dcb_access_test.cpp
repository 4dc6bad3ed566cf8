/*
 * Checks that the flag word and line settings read from a real Windows DCB, and written back to
 * it, land in the members that the system header declares. ReportedDcb supplies the starting
 * state, ReadDcbLine packs it into a DcbLine, ConfigureDcbLine applies the requested settings, and
 * WriteDcbLine stores the result in the same DCB. Results are read through the named bit fields,
 * so a mask that is off by one position shows up.
 */
#include "serial/win32/dcb_access.h"

#include <gtest/gtest.h>

namespace velmora::win32 {
namespace {

// A DCB as a driver might report it, every member set by its own name.
DCB ReportedDcb() {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  dcb.BaudRate = CBR_9600;
  // Reported clear, as is fAbortOnError, because configuring must set both; a reported 1 would
  // pass even if nothing were written.
  dcb.fBinary = 0;
  dcb.fParity = 1;
  dcb.fOutxCtsFlow = 1;
  dcb.fOutxDsrFlow = 1;
  dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
  dcb.fDsrSensitivity = 1;
  dcb.fTXContinueOnXoff = 1;
  dcb.fOutX = 1;
  dcb.fInX = 1;
  dcb.fErrorChar = 1;
  dcb.fNull = 1;
  dcb.fRtsControl = RTS_CONTROL_TOGGLE;
  dcb.fAbortOnError = 0;
  // Needs all 17 bits of the field, so its top bit lands on bit 31 of the word.
  dcb.fDummy2 = 0x1ABCD;
  dcb.wReserved = 0;
  dcb.XonLim = 2048;
  dcb.XoffLim = 512;
  dcb.ByteSize = 7;
  dcb.Parity = EVENPARITY;
  dcb.StopBits = TWOSTOPBITS;
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
  dcb.ErrorChar = '?';
  dcb.EofChar = 0x1A;
  dcb.EvtChar = 0x7E;
  dcb.wReserved1 = 0;
  return dcb;
}

// The packed word and the compiler's bit fields agree on every position.
TEST(DcbAccessTest, TheFlagWordIsTheBitFields) {
  // fBinary and fAbortOnError are 0 in the report, so bits 0 and 14 stay clear and the word comes
  // to 0xD5E6BFEE.
  const DcbLine line = ReadDcbLine(ReportedDcb());
  EXPECT_EQ(line.baud_rate, 9600u);
  // fParity, CTS, DSR, DTR handshake (2), DSR sensitivity, TX continue, X out, X in, error
  // char, null, RTS toggle (3), fDummy2 0x1ABCD.
  EXPECT_EQ(line.flags, 0x0002U | 0x4U | 0x8U | (2U << 4) | 0x40U | 0x80U | 0x100U | 0x200U |
                            0x400U | 0x800U | (3U << 12) | (0x1ABCDU << 15));
  EXPECT_EQ(line.byte_size, 7);
  EXPECT_EQ(line.parity, EVENPARITY);
  EXPECT_EQ(line.stop_bits, TWOSTOPBITS);
}

TEST(DcbAccessTest, OpenComPortSettingsByField) {
  DCB dcb = ReportedDcb();
  WriteDcbLine(ConfigureDcbLine(ReadDcbLine(dcb), {38400, 8, false, kNoParity, kOneStopBit}), dcb);
  EXPECT_EQ(dcb.BaudRate, 38400u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
  EXPECT_EQ(dcb.fBinary, 1u);
  EXPECT_EQ(dcb.fParity, 0u);
  EXPECT_EQ(dcb.fOutxCtsFlow, 0u);
  EXPECT_EQ(dcb.fOutxDsrFlow, 0u);
  EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_DISABLE));
  EXPECT_EQ(dcb.fDsrSensitivity, 0u);
  // Keeps its reported 1, as fErrorChar does below, while the flow control flags around it are
  // cleared.
  EXPECT_EQ(dcb.fTXContinueOnXoff, 1u);
  EXPECT_EQ(dcb.fOutX, 0u);
  EXPECT_EQ(dcb.fInX, 0u);
  EXPECT_EQ(dcb.fErrorChar, 1u);
  EXPECT_EQ(dcb.fNull, 0u);
  EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_DISABLE));
  EXPECT_EQ(dcb.fAbortOnError, 1u);
  EXPECT_EQ(dcb.fDummy2, 0x1ABCDu);
  // Everything else as reported.
  const DCB reported = ReportedDcb();
  EXPECT_EQ(dcb.DCBlength, reported.DCBlength);
  EXPECT_EQ(dcb.XonLim, reported.XonLim);
  EXPECT_EQ(dcb.XoffLim, reported.XoffLim);
  EXPECT_EQ(dcb.XonChar, reported.XonChar);
  EXPECT_EQ(dcb.XoffChar, reported.XoffChar);
  EXPECT_EQ(dcb.ErrorChar, reported.ErrorChar);
  EXPECT_EQ(dcb.EofChar, reported.EofChar);
  EXPECT_EQ(dcb.EvtChar, reported.EvtChar);
}

TEST(DcbAccessTest, ParityCheckingByField) {
  DCB dcb = ReportedDcb();
  // Cleared first, so the 1 expected below can only come from the request for parity checking.
  dcb.fParity = 0;
  WriteDcbLine(ConfigureDcbLine(ReadDcbLine(dcb), {9600, 8, true, kOddParity, kOneStopBit}), dcb);
  EXPECT_EQ(dcb.fParity, 1u);
  EXPECT_EQ(dcb.Parity, ODDPARITY);
}

}  // namespace
}  // namespace velmora::win32
