#include "serial/dcb_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace velmora {
namespace {

// The word is written out in hex on purpose: these rows check the named bit constants too.
struct FlagCase {
  const char* name;
  std::uint32_t reported;
  bool parity_check;
  std::uint32_t written;
};

const FlagCase kFlagCases[] = {
    {"AllClear", 0x00000000, false, 0x00004001},
    {"AllClearParityChecked", 0x00000000, true, 0x00004003},
    {"AllSet", 0xFFFFFFFF, false, 0xFFFFC481},
    {"AllSetParityChecked", 0xFFFFFFFF, true, 0xFFFFC483},
    // A fresh port as Windows drivers report it: fBinary, DTR and RTS enabled.
    {"DriverDefaults", 0x00001011, false, 0x00004001},
    // Handshaking of every kind goes: CTS and DSR flow, DTR and RTS handshake, DSR sensitivity.
    {"HardwareFlowControl", 0x0000207C, false, 0x00004001},
    // XON/XOFF both ways, null stripping: gone; fTXContinueOnXoff stays as it was.
    {"SoftwareFlowControl", 0x00000B80, false, 0x00004081},
    // The parity replacement flag stays; a reported fParity goes when checking is not asked.
    {"ErrorCharAndParity", 0x00000402, false, 0x00004401},
    // fDummy2 is the driver's, whatever it holds.
    {"ReservedBitsKept", 0xABCD8000, true, 0xABCDC003},
    {"AbortOnErrorAlreadySet", 0x00004000, false, 0x00004001},
};

TEST(DcbLineTest, FlagWordFromTheReportedOne) {
  for (const FlagCase& c : kFlagCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DcbFlagWord(c.reported, c.parity_check), c.written);
  }
}

TEST(DcbLineTest, FlagWordSetsEachFieldAsDecided) {
  struct FieldCase {
    const char* field;
    std::uint32_t mask;
    std::uint32_t value;  // within mask, whatever was reported
  };
  const FieldCase kFields[] = {
      {"fBinary", 0x1, 0x1},        {"fOutxCtsFlow", 0x4, 0},
      {"fOutxDsrFlow", 0x8, 0},     {"fDtrControl", 0x30, 0},
      {"fDsrSensitivity", 0x40, 0}, {"fOutX", 0x100, 0},
      {"fInX", 0x200, 0},           {"fNull", 0x800, 0},
      {"fRtsControl", 0x3000, 0},   {"fAbortOnError", 0x4000, 0x4000},
  };
  std::mt19937 random(20240611);
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t reported = random();
    const std::uint32_t written = DcbFlagWord(reported, false);
    for (const FieldCase& f : kFields) {
      EXPECT_EQ(written & f.mask, f.value) << f.field << " from 0x" << std::hex << reported;
    }
    // fParity follows the request; fTXContinueOnXoff, fErrorChar and fDummy2 stay.
    EXPECT_EQ(written & 0x2, 0u);
    EXPECT_EQ(DcbFlagWord(reported, true) & 0x2, 0x2u);
    EXPECT_EQ(written & 0xFFFF8480, reported & 0xFFFF8480) << std::hex << reported;
  }
}

TEST(DcbLineTest, LineSettingsReplaceTheirMembersOnly) {
  struct Case {
    const char* name;
    LineSettings settings;
    DcbLine reported, written;
  };
  const Case kCases[] = {
      // What OpenComPort asks for: 8N1, parity not checked.
      {"OpenComPort",
       {38400, 8, false, kNoParity, kOneStopBit},
       {9600, 0x00001011, 7, kEvenParity, kTwoStopBits},
       {38400, 0x00004001, 8, kNoParity, kOneStopBit}},
      {"RateWithoutStandardName",
       {14400, 8, false, kNoParity, kOneStopBit},
       {115200, 0xFFFFFFFF, 8, kNoParity, kOneStopBit},
       {14400, 0xFFFFC481, 8, kNoParity, kOneStopBit}},
      {"SevenOddTwoChecked",
       {4800, 7, true, kOddParity, kTwoStopBits},
       {9600, 0, 8, kNoParity, kOneStopBit},
       {4800, 0x00004003, 7, kOddParity, kTwoStopBits}},
      {"FiveMarkOneAndHalf",
       {110, 5, false, kMarkParity, kOneAndHalfStopBits},
       {9600, 0x00000080, 8, kNoParity, kOneStopBit},
       {110, 0x00004081, 5, kMarkParity, kOneAndHalfStopBits}},
      // Codes are passed on as given: refusing them is the driver's part.
      {"CodesAsGiven",
       {0, 9, false, 7, 5},
       {9600, 0, 8, kNoParity, kOneStopBit},
       {0, 0x00004001, 9, 7, 5}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const DcbLine written = ConfigureDcbLine(c.reported, c.settings);
    EXPECT_EQ(written.baud_rate, c.written.baud_rate);
    EXPECT_EQ(written.flags, c.written.flags) << std::hex << written.flags;
    EXPECT_EQ(written.byte_size, c.written.byte_size);
    EXPECT_EQ(written.parity, c.written.parity);
    EXPECT_EQ(written.stop_bits, c.written.stop_bits);
  }
}

}  // namespace
}  // namespace velmora
