// A chip's own number in its image: each format's bytes at the edges of its range, the values
// that do not fit, the names the command line takes, and where a field may go.
#include "production/serial_format.h"

#include <gtest/gtest.h>

#include "isp/part_catalogue.h"
#include "production/serial_field.h"
#include "production/serial_list.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

SerialFormat Format(std::string_view name) {
  std::string error;
  const std::optional<SerialFormat> format = ParseSerialFormat(name, error);
  EXPECT_TRUE(format.has_value()) << name << ": " << error;
  return format.value_or(SerialFormat{});
}

TEST(SerialFormat, EachFormatAtTheEdgesOfItsRange) {
  struct Case {
    std::string_view format;
    std::uint64_t value;
    Bytes bytes;
  };
  const Case cases[] = {
      {"u16le", 0, {0x00, 0x00}},
      {"u16le", 0x1234, {0x34, 0x12}},
      {"u16le", 65535, {0xFF, 0xFF}},
      {"u16be", 0x1234, {0x12, 0x34}},
      {"u16be", 65535, {0xFF, 0xFF}},
      {"u32le", 0, {0, 0, 0, 0}},
      {"u32le", 0x12345678, {0x78, 0x56, 0x34, 0x12}},
      {"u32le", 4294967295, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"u32be", 0x12345678, {0x12, 0x34, 0x56, 0x78}},
      {"bcd:1", 7, {0x07}},
      {"bcd:4", 0, {0x00, 0x00}},
      {"bcd:4", 1234, {0x12, 0x34}},
      {"bcd:5", 12345, {0x01, 0x23, 0x45}},  // an odd count: the first high nibble stays 0
      {"bcd:4", 9999, {0x99, 0x99}},
      {"ascii:6", 0, {'0', '0', '0', '0', '0', '0'}},
      {"ascii:6", 42, {'0', '0', '0', '0', '4', '2'}},
      {"ascii:6", 999999, {'9', '9', '9', '9', '9', '9'}},
      {"ascii:19", 9999999999999999999u, Bytes(19, '9')},
  };
  for (const Case& c : cases) {
    const SerialFormat format = Format(c.format);
    EXPECT_EQ(format.Width(), c.bytes.size()) << c.format;
    const std::optional<Bytes> bytes = EncodeSerial(format, c.value);
    ASSERT_TRUE(bytes.has_value()) << c.format << " " << c.value;
    EXPECT_EQ(*bytes, c.bytes) << c.format << " " << c.value;
    EXPECT_EQ(format.Name(), c.format);
  }
}

TEST(SerialFormat, AValueThatDoesNotFitIsRefused) {
  const std::pair<std::string_view, std::uint64_t> cases[] = {
      {"u16le", 65536}, {"u16be", 65536}, {"u32le", 4294967296},
      {"bcd:4", 10000}, {"bcd:1", 10},    {"ascii:6", 1000000},
  };
  for (const auto& [format, value] : cases)
    EXPECT_FALSE(EncodeSerial(Format(format), value).has_value()) << format << " " << value;
}

TEST(SerialFormat, NamesThatAreNoFormat) {
  for (const std::string_view name : {"", "u16", "U16LE", "u24le", "bcd", "bcd:", "bcd:0", "bcd:20",
                                      "ascii:x", "ascii:6x", "ascii:-1"}) {
    std::string error;
    EXPECT_FALSE(ParseSerialFormat(name, error).has_value()) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

TEST(SerialField, MustLieInsideThePartsFlash) {
  const std::size_t kx101 = *FindPart("KX101");  // 4096 bytes
  EXPECT_TRUE(FieldFitsPart(0, 2, kx101));
  EXPECT_TRUE(FieldFitsPart(4094, 2, kx101));
  EXPECT_FALSE(FieldFitsPart(4095, 2, kx101));
  EXPECT_FALSE(FieldFitsPart(0xFFFFFFFF, 4, kx101));  // no wrap-around past 4 GiB
  EXPECT_FALSE(FieldFitsPart(0, 2, PartCatalogue.size()));
}

TEST(SerialField, WritesIntoACopyAndGrowsAShortImageWithErasedBytes) {
  const Bytes image = {1, 2, 3, 4};
  EXPECT_EQ(WithField(image, 1, Bytes{0xAA, 0xBB}), (Bytes{1, 0xAA, 0xBB, 4}));
  EXPECT_EQ(WithField(image, 3, Bytes{0xAA, 0xBB}), (Bytes{1, 2, 3, 0xAA, 0xBB}));
  EXPECT_EQ(WithField(image, 6, Bytes{0xAA}), (Bytes{1, 2, 3, 4, 0xFF, 0xFF, 0xAA}));
  EXPECT_EQ(image, (Bytes{1, 2, 3, 4}));
}

TEST(SerialField, FindsCodeUnderAFieldButNotBlankBytesOrBytesPastTheEnd) {
  const Bytes image = {1, 2, 0xFF, 0xFF, 0xFF, 7, 0xFF};
  struct Case {
    std::uint32_t address;
    std::size_t width;
    Bytes code;  // the image's bytes under the field, when any is not blank
  } const cases[] = {
      {2, 3, {}},                     // blank bytes only
      {2, 4, {0xFF, 0xFF, 0xFF, 7}},  // its last byte is code
      {0, 2, {1, 2}},                 // code from the first byte
      {3, 4, {0xFF, 0xFF, 7, 0xFF}},  // up to the image's end
      {6, 4, {}},                     // blank, then past the end
      {7, 2, {}},                     // past the end
      {900, 4, {}},
  };
  for (const Case& c : cases) {
    const std::span<const std::uint8_t> under = CodeUnderField(image, c.address, c.width);
    EXPECT_EQ(Bytes(under.begin(), under.end()), c.code) << c.address << "+" << c.width;
  }
}

TEST(SerialList, OneValueALineAsItsBytes) {
  std::string error;
  const auto values = ParseSerialList(
      "# MAC addresses of batch 7\n00:1A:2B:3C:4D:5E\r\n\n  001a2b3c4d5f \n00-1A-2B-3C-4D-60",
      error);
  ASSERT_TRUE(values.has_value()) << error;
  EXPECT_EQ(*values, (std::vector<Bytes>{{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E},
                                         {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5F},
                                         {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x60}}));
}

TEST(SerialList, RefusesWhatIsNoValueAndAValueGivenTwice) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"0012\n0G12\n", "line 2"},  // not a hex digit
      {"001\n", "line 1"},         // half a byte
      {"00:\n", "line 1"},         // a separator with no byte after it
      {":00\n", "line 1"},         // nor before it
      {"0012\n\n# x\n0012\n", "line 4: stands twice"},
      {"\n# nothing\n", "no value"},
  };
  for (const auto& [text, why] : cases) {
    std::string error;
    EXPECT_FALSE(ParseSerialList(text, error).has_value()) << text;
    EXPECT_NE(error.find(why), std::string::npos) << text << ": " << error;
  }
}

}  // namespace
}  // namespace velmora
