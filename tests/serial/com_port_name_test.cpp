/*
 * Checks the conversion between a port number and its fixed-size device name in both directions.
 * MakeComPortName gives an empty name outside 1 to 256, and ComPortNumber gives a number back only
 * for text spelled exactly as MakeComPortName writes it. Equality covers the whole record, so the
 * padding after the text matters too.
 */
#include "serial/com_port_name.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

struct NameCase {
  std::uint32_t port;
  std::string_view text;
  std::string_view shown;
};

// Decimal without leading zeros; a zero tens digit is written.
constexpr NameCase kNames[] = {
    {1, "\\\\.\\COM1", "COM1"},       {9, "\\\\.\\COM9", "COM9"},
    {10, "\\\\.\\COM10", "COM10"},    {12, "\\\\.\\COM12", "COM12"},
    {100, "\\\\.\\COM100", "COM100"}, {105, "\\\\.\\COM105", "COM105"},
    {256, "\\\\.\\COM256", "COM256"},
};

TEST(ComPortNameTest, NamesAreFormedFromThePortNumber) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.port);
    const ComPortName name = MakeComPortName(c.port);
    EXPECT_EQ(name.Text(), c.text);
    EXPECT_EQ(name.Shown(), c.shown);
    EXPECT_EQ(ComPortNumber(name), c.port);
    // The record is 16 bytes: the text, then zeros to the end.
    for (std::size_t i = c.text.size(); i < kComPortNameBytes; ++i)
      EXPECT_EQ(name.bytes[i], '\0');
  }
}

// 0 and 257 lie just outside the accepted range; 0xFFFFFFFF is the largest value a 32-bit port can
// take.
TEST(ComPortNameTest, NoNameBeyondTheRange) {
  for (std::uint32_t port : {0u, 257u, 1000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(port);
    EXPECT_TRUE(MakeComPortName(port).Empty());
  }
}

// COM007 would parse as 7, but port 7 is written COM7, so it has no number.
TEST(ComPortNameTest, OnlyNamesAsBuiltHaveANumber) {
  for (std::string_view text : {"\\\\.\\COM007", "\\\\.\\COM0", "\\\\.\\com1", "\\\\.\\COM257",
                                "\\\\.\\COM", "\\\\.\\COM1x", "\\\\.\\COM-1", "/dev/ttyS0", ""}) {
    SCOPED_TRACE(text);
    ComPortName name;
    std::copy(text.begin(), text.end(), name.bytes.begin());
    EXPECT_FALSE(ComPortNumber(name).has_value());
  }
}

// Four characters are only as long as the prefix that Shown leaves off, so nothing remains.
TEST(ComPortNameTest, ShortTextsShowNothing) {
  ComPortName name;
  std::copy_n("COM1", 4, name.bytes.begin());
  EXPECT_EQ(name.Shown(), "");
}

TEST(ComPortNameTest, NamesCompareByteForByte) {
  EXPECT_EQ(MakeComPortName(3), MakeComPortName(3));
  EXPECT_NE(MakeComPortName(3), MakeComPortName(30));
  ComPortName lower = MakeComPortName(3);
  lower.bytes[4] = 'c';
  EXPECT_NE(lower, MakeComPortName(3));
  // A byte after the terminating zero counts too.
  ComPortName tail = MakeComPortName(3);
  // The text of COM3 fills bytes 0 to 7; 15 is the last padding byte.
  tail.bytes[15] = 'x';
  EXPECT_NE(tail, MakeComPortName(3));
}

}  // namespace
}  // namespace velmora
