/*
 * Checks the helpers for a loaded code image: recognising a hex file by name, summing bytes, and
 * the texts for size and checksum.
 */
#include "image/code_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

TEST(IsHexFileName, ExtensionDecides) {
  struct Case {
    const char* path;
    bool hex;
  };
  // The extension needs only to begin with "hex" in either case, so a.hexa passes; a dot in a
  // folder name does not count.
  const Case cases[] = {
      {"a.hex", true},         {"a.HEX", true},        {"a.Hex", true},
      {"a.hEx", true},         {"a.hexa", true},       {"a.HEX2", true},
      {"/x/y.z/a.hex", true},  {"a.b.hex", true},      {"a.bin", false},
      {"a.he", false},         {"a.ihx", false},       {"a", false},
      {"a.", false},           {"/x/y.hex/a", false},  {"a.hex.bin", false},
      {"C:\\x.hex\\a", false}, {"C:\\x\\a.HEX", true}, {".hex", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsHexFileName(c.path), c.hex) << c.path;
}

TEST(SumBytes, AddsUnsignedBytesModulo32Bits) {
  EXPECT_EQ(SumBytes({}), 0u);
  const std::vector<std::uint8_t> bytes = {0xFF, 0x01, 0x80};
  EXPECT_EQ(SumBytes(bytes), 0x180u);
  // The sum, 0x1FE0000, needs more than 16 bits, so a narrower accumulator would fail here.
  const std::vector<std::uint8_t> big(0x20000, 0xFF);
  EXPECT_EQ(SumBytes(big), 0x20000u * 0xFF);
}

TEST(FieldTexts, SizeAndChecksum) {
  EXPECT_EQ(FormatCodeSize(0), "0 Bytes");
  EXPECT_EQ(FormatCodeSize(1), "1 Bytes");
  EXPECT_EQ(FormatCodeSize(131072), "131072 Bytes");
  EXPECT_EQ(FormatChecksum(0), "0x0000");
  EXPECT_EQ(FormatChecksum(0xAB), "0x00AB");
  // Only the low 16 bits are shown, so the leading 1 is dropped.
  EXPECT_EQ(FormatChecksum(0x1FFEE), "0xFFEE");
  EXPECT_EQ(FormatChecksum(0xFFFFFFFF), "0xFFFF");
}

}  // namespace
}  // namespace velmora
