// A range of serial numbers keeps the whole rule it began with: a station whose rule differs in
// anything that changes a chip's bytes or the last number is refused, with the difference named.
#include "production/serial_range.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

SerialRule Counting(std::string_view format, std::uint32_t address,
                    std::optional<std::uint64_t> start, std::optional<std::uint64_t> end,
                    std::uint64_t step = 1) {
  std::string error;
  SerialRule rule;
  rule.name = "board-a";
  rule.format = ParseSerialFormat(format, error);
  rule.address = address;
  rule.start = start;
  rule.end = end;
  rule.step = step;
  return rule;
}

SerialRule List(std::string sha256, std::uint32_t address = 0x10) {
  SerialRule rule;
  rule.name = "macs";
  rule.list = {{1}, {2}};
  rule.list_sha256 = std::move(sha256);
  rule.address = address;
  return rule;
}

TEST(SerialRange, ADifferentRuleIsRefusedNamingTheDifference) {
  const StoredRange counted = RangeOf(Counting("u16le", 0x7FF0, 1000, 1999));
  struct Case {
    const char* what;
    SerialRule rule;
    StoredRange stored;
    const char* says;  // "" when the rule goes on with the range
  } const cases[] = {
      {"the same rule", Counting("u16le", 0x7FF0, 1000, 1999), counted, ""},
      {"no start: the range's", Counting("u16le", 0x7FF0, std::nullopt, 1999), counted, ""},
      {"another start", Counting("u16le", 0x7FF0, 2000, 1999), counted, "began at 1000"},
      {"another step", Counting("u16le", 0x7FF0, 1000, 1999, 2), counted, "steps of 1, not 2"},
      {"another format", Counting("u16be", 0x7FF0, 1000, 1999), counted,
       "writes its numbers as u16le, not u16be"},
      {"another address", Counting("u16le", 0x0010, 1000, 1999), counted,
       "at 0x7FF0, not 0x0010"},
      {"no end", Counting("u16le", 0x7FF0, 1000, std::nullopt), counted,
       "ends at 1999: give --serial-end 1999"},
      {"another end", Counting("u16le", 0x7FF0, 1000, 2999), counted, "ends at 1999"},
      {"an end the range lacks", Counting("u16le", 0x7FF0, 1000, 1999),
       RangeOf(Counting("u16le", 0x7FF0, 1000, std::nullopt)), "has no last number"},
      {"a list for a counted range", List("aa"), counted, "counts its numbers"},
      {"the same list", List("aa"), RangeOf(List("aa")), ""},
      {"another list", List("bb"), RangeOf(List("aa")), "another list"},
      {"a list elsewhere", List("aa", 0x20), RangeOf(List("aa")), "at 0x0010, not 0x0020"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> differs = RangeDifference(c.rule, c.stored);
    if (std::string_view(c.says).empty()) {
      EXPECT_FALSE(differs) << c.what << ": " << differs.value_or("");
      continue;
    }
    ASSERT_TRUE(differs) << c.what;
    EXPECT_NE(differs->find(c.says), std::string::npos) << c.what << ": " << *differs;
  }
}

// A range begun before the whole rule was kept: only what it keeps is checked (the station's
// rule then completes it).
TEST(SerialRange, AnIncompleteRangeChecksWhatItKeeps) {
  StoredRange old;
  old.first = 1000;
  old.step = 1;
  EXPECT_FALSE(old.Complete());
  EXPECT_FALSE(RangeDifference(Counting("u32be", 0x20, std::nullopt, 5000), old));
  EXPECT_TRUE(RangeDifference(Counting("u32be", 0x20, std::nullopt, 5000, 3), old));
}

}  // namespace
}  // namespace velmora
