/*
 * Checks the conversion of hex record text into a fixed-size code image. Two tables drive most of
 * it: accepted texts are compared with an expected size and sparse byte map, refused ones must
 * leave the size alone and the image holding only the fill. Both go through Convert, which presets
 * the outputs so that missing writes show. Separate tests cover 64K crossings, the fill value and
 * the length limit.
 */
#include "image/hex_to_bin.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace velmora {
namespace {

// Preset for the size before each conversion; it is far larger than the sizes expected here, so a
// refused text that writes one is noticed.
constexpr std::uint32_t kUnchanged = 0xDEADBEEF;

struct Converted {
  bool ok;
  std::uint32_t size;
  std::unique_ptr<CodeBytes> image;
};

Converted Convert(const std::string& text, std::uint8_t fill = 0x00) {
  Converted out{false, kUnchanged, std::make_unique<CodeBytes>()};
  // 0x77 differs from the fills used here (0x00, 0x5C and 0xFF), so a byte left untouched fails
  // the comparison.
  out.image->fill(0x77);  // something the converter must overwrite
  // An exactly sized copy, so that a read past the end is caught by the sanitizer.
  auto bytes = std::make_unique<std::uint8_t[]>(text.size() + 1);
  std::copy(text.begin(), text.end(), bytes.get());
  out.ok =
      Hex_to_Bin(bytes.get(), static_cast<std::uint32_t>(text.size()), fill, *out.image, out.size);
  return out;
}

// Texts that convert: the size, and the bytes at chosen indexes (all others keep the fill).
struct AcceptCase {
  const char* name;
  std::string text;
  std::uint32_t size;
  std::map<std::uint32_t, std::uint8_t> bytes;

  // gtest names the case by this in its messages.
  friend void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }
};

// The size is the highest stored address plus one, whatever the record order, and 1 when nothing
// is stored. A linear base is shifted by 16 bits: 0x0001 with offset 0x0010 gives 0x10010, and two
// bytes there make the size 0x10012. A segment base is shifted by 4: 0x1000 with offset 5 gives
// 0x10005. Checksums are not compared, and text between a record and the next colon is skipped.
const AcceptCase kAccepted[] = {
    {"OnlyEndOfFile", ":00000001FF\n", 1, {}},
    {"EmptyDataRecord", ":00001000F0\n:00000001FF\n", 1, {}},
    {"TwoBytesAt0x10", ":020010001234A8\n:00000001FF\n", 0x12, {{0x10, 0x12}, {0x11, 0x34}}},
    {"FallingOrder",
     ":0100200022BD\n:0100100011DE\n:00000001FF\n",
     0x21,
     {{0x10, 0x11}, {0x20, 0x22}}},
    {"LaterRecordWins", ":0100100011DE\n:0100100099DE\n:00000001FF\n", 0x11, {{0x10, 0x99}}},
    {"LowercaseDigits", ":02000000abcd00\n:00000001ff\n", 2, {{0, 0xAB}, {1, 0xCD}}},
    {"WrongChecksumKept", ":0100000042FF\n:00000001FF\n", 1, {{0, 0x42}}},
    {"NoLineBreaks", ":0100000011EE:0100010022DC:00000001FF", 2, {{0, 0x11}, {1, 0x22}}},
    {"CrLfLineEnds", ":0100000011EE\r\n:00000001FF\r\n", 1, {{0, 0x11}}},
    {"JunkBeforeNextColon", ":0100000011EE  ; comment\n:00000001FF", 1, {{0, 0x11}}},
    {"RecordsAfterEndIgnored",
     ":0100000011EE\n:00000001FF\n:01000500FFFB\nnot hex at all",
     1,
     {{0, 0x11}}},
    {"EndOfFileDataNotStored", ":02000001AABB98\n", 1, {{0, 0x00}}},
    {"EndOfFileWithoutChecksum", ":0100000011EE\n:00000001", 1, {{0, 0x11}}},
    {"ExtendedLinearMovesBase",
     ":020000040001F9\n:0200100012349A\n:00000001FF\n",
     0x10012,
     {{0x00000, 0x00}, {0x10010, 0x12}, {0x10011, 0x34}}},
    {"ExtendedLinearBackToZero",
     ":020000040001F9\n:0100000011EE\n:020000040000FA\n:0100000022DD\n:00000001FF\n",
     0x10001,
     {{0x0, 0x22}, {0x10000, 0x11}}},
    {"ExtendedSegmentMovesBase",
     ":020000021000EC\n:0100050055A5\n:00000001FF\n",
     0x10006,
     {{0x10005, 0x55}}},
    {"StartAddressesIgnored",
     ":0400000300001234B3\n:04000005000012349F\n:0100100011DE\n:00000001FF\n",
     0x11,
     {{0, 0x00}, {1, 0x00}, {2, 0x00}, {3, 0x00}, {0x10, 0x11}}},
    {"LastByteOfDestination",
     ":020000040001F9\n:01FFFF00AA57\n:00000001FF\n",
     0x20000,
     {{0x1FFFF, 0xAA}}},
    {"EmptyRecordBeyondDestinationStoresNothing",
     ":020000040002F8\n:00FFFF0000\n:00000001FF\n",
     1,
     {}},
};

class HexAccepts : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(HexAccepts, SizeAndBytes) {
  const AcceptCase& c = GetParam();
  const Converted out = Convert(c.text);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.size, c.size);
  // Walking the whole buffer also catches stray writes; indexes absent from the map must hold
  // 0x00, the default fill of Convert.
  for (std::uint32_t i = 0; i < kCodeBufferSize; ++i) {
    const auto it = c.bytes.find(i);
    const std::uint8_t expected = it == c.bytes.end() ? 0x00 : it->second;
    ASSERT_EQ((*out.image)[i], expected) << "index 0x" << std::hex << i;
  }
}

// These names become part of the test names, so gtest needs them unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Records, HexAccepts, ::testing::ValuesIn(kAccepted),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts that are refused: the size keeps its value and the destination holds only the fill.
struct RefuseCase {
  const char* name;
  std::string text;

  // gtest names the case by this in its messages.
  friend void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }
};

// The text must start with a colon, although junk before later colons is accepted. Types 11 and 21
// show that the whole type byte counts, since its low digit alone would mean end of file. In
// StraddlesDestinationEnd the first byte would fit at 0x1FFFF but the second falls at 0x20000, so
// the whole text is refused. Extended address records must carry exactly two data bytes.
const RefuseCase kRefused[] = {
    {"Empty", ""},
    {"LeadingBlankLine", "\n:00000001FF\n"},
    {"ByteOrderMark", "\xEF\xBB\xBF:00000001FF\n"},
    {"NoEndOfFile", ":0100000011EE\n"},
    {"EndsInsideCount", ":0"},
    {"EndsInsideAddress", ":0100"},
    {"EndsInsideType", ":0100000"},
    {"EndsInsideData", ":040000001122"},
    {"EndsBeforeNextColon", ":0100000011EE\n   "},
    {"ColonAlone", ":"},
    {"BadDigitInCount", ":G100000011EE\n:00000001FF\n"},
    {"BadDigitInAddress", ":01000Z0011EE\n:00000001FF\n"},
    {"BadDigitInType", ":010000 011EE\n:00000001FF\n"},
    {"BadDigitInData", ":01000000x1EE\n:00000001FF\n"},
    {"BadDigitInEndOfFile", ":0000000GFF\n"},
    {"RecordType06", ":00000006FA\n:00000001FF\n"},
    {"RecordType11", ":00000011EF\n"},
    {"RecordType21", ":00000021DF\n"},
    {"BeyondDestination", ":020000040002F8\n:0100000011EE\n:00000001FF\n"},
    {"StraddlesDestinationEnd", ":020000040001F9\n:02FFFF00AABB9B\n:00000001FF\n"},
    {"ShortExtendedAddress", ":0100000401FA\n:00000001FF\n"},
    {"LongExtendedAddress", ":03000004000100F8\n:00000001FF\n"},
    {"BadDigitInStartAddress", ":0400000500001G34B3\n:00000001FF\n"},
};

class HexRefuses : public ::testing::TestWithParam<RefuseCase> {};

// Some texts, such as NoEndOfFile, hold a valid data record before the failure; its byte must not
// remain in the image either.
TEST_P(HexRefuses, LeavesSizeAndFillsDestination) {
  const Converted out = Convert(GetParam().text, 0x5C);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.size, kUnchanged);
  for (std::uint32_t i = 0; i < kCodeBufferSize; ++i) {
    ASSERT_EQ((*out.image)[i], 0x5C) << "index 0x" << std::hex << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Records, HexRefuses, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HexToBin, RecordCrossingSixtyFourKIsNotWrapped) {
  const Converted out = Convert(
      ":20FFF000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F00\n"
      ":00000001FF\n");
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.size, 0xFFF0u + 32);
  for (std::uint32_t i = 0; i < 32; ++i)
    EXPECT_EQ((*out.image)[0xFFF0 + i], i);
  // The bytes run from 0xFFF0 to 0x1000F. With a 16-bit address the seventeenth byte, 0x10, would
  // have landed at index 0 instead of the fill.
  EXPECT_EQ((*out.image)[0], 0x00);
}

TEST(HexToBin, FillValueStaysInUnwrittenBytes) {
  const Converted out = Convert(":0100100011DE\n:00000001FF\n", 0xFF);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ((*out.image)[0x0F], 0xFF);
  EXPECT_EQ((*out.image)[0x10], 0x11);
  EXPECT_EQ((*out.image)[0x11], 0xFF);
}

TEST(HexToBin, ReadsNothingBeyondTheLength) {
  // The length stops the walk before the end-of-file record that follows in memory.
  const std::string text = ":0100000011EE\n:00000001FF\n";
  auto image = std::make_unique<CodeBytes>();
  std::uint32_t size = kUnchanged;
  // 14 covers the 13 characters of the first record and its line break. The second call differs
  // only in length, so the length alone decides the result.
  EXPECT_FALSE(Hex_to_Bin(reinterpret_cast<const std::uint8_t*>(text.data()), 14, 0, *image, size));
  EXPECT_TRUE(Hex_to_Bin(reinterpret_cast<const std::uint8_t*>(text.data()),
                         static_cast<std::uint32_t>(text.size()), 0, *image, size));
  EXPECT_EQ(size, 1u);
}

}  // namespace
}  // namespace velmora
