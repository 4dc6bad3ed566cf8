/*
 * Pins down the text form of a transcript in both directions: FormatTrace must give exact lines,
 * and ParseTrace must read them back, accept some looser spellings and refuse malformed lines.
 * Parsing returns a bool and fills either the transcript or an error text, and the refusal tests
 * run from a table of bad lines paired with their reasons.
 */
#include "sim/trace_format.h"

#include <gtest/gtest.h>

namespace velmora::sim {
namespace {

const Transcript kSample{
    {Direction::kToChip, 0, 0x00, 9600},
    {Direction::kToHost, 2180, 0x73, 9600},
    {Direction::kToChip, 1003411, 0xC1, 115200},
    {Direction::kToHost, 1003602, 0x5A, 115200},
};

TEST(TraceFormat, WritesOneLinePerByte) {
  EXPECT_EQ(FormatTrace(kSample),
            "> 0 00 9600\n"
            "< 2180 73 9600\n"
            "> 1003411 C1 115200\n"
            "< 1003602 5A 115200\n");
}

TEST(TraceFormat, RoundTrips) {
  Transcript parsed;
  std::string error;
  ASSERT_TRUE(ParseTrace(FormatTrace(kSample), parsed, error)) << error;
  EXPECT_EQ(parsed, kSample);
}

TEST(TraceFormat, ReadsCommentsBlankLinesLowerCaseAndCarriageReturns) {
  Transcript parsed;
  std::string error;
  // Two spaces after '>' still count as one separator, and the last line needs no newline.
  ASSERT_TRUE(ParseTrace("# detection\n\n>  0 00 9600\r\n< 2180 5a 9600", parsed, error)) << error;
  EXPECT_EQ(parsed, (Transcript{{Direction::kToChip, 0, 0x00, 9600},
                                {Direction::kToHost, 2180, 0x5A, 9600}}));
}

struct BadLine {
  const char* text;
  const char* reason;
};

class TraceFormatRefuses : public ::testing::TestWithParam<BadLine> {};

TEST_P(TraceFormatRefuses, NamesTheLineAndLeavesTheTranscript) {
  // Filled beforehand, so a parser that stored the good first line before failing on the second
  // would be caught.
  Transcript parsed = kSample;
  std::string error;
  const std::string text = std::string("> 0 00 9600\n") + GetParam().text + "\n";
  EXPECT_FALSE(ParseTrace(text, parsed, error));
  EXPECT_EQ(error, std::string("line 2: ") + GetParam().reason);
  EXPECT_EQ(parsed, kSample);
}

// "0" and "100" hold the byte to exactly two digits, and a line with too few or too many fields is
// reported by its field count.
INSTANTIATE_TEST_SUITE_P(
    Lines, TraceFormatRefuses,
    ::testing::Values(BadLine{"= 0 00 9600", "direction must be '>' or '<'"},
                      BadLine{"> x 00 9600", "time must be a whole number of microseconds"},
                      BadLine{"> -5 00 9600", "time must be a whole number of microseconds"},
                      BadLine{"> 0 0 9600", "byte must be two hex digits"},
                      BadLine{"> 0 100 9600", "byte must be two hex digits"},
                      BadLine{"> 0 G0 9600", "byte must be two hex digits"},
                      BadLine{"> 0 00 fast", "baud must be a whole number"},
                      BadLine{"> 0 00", "expected 4 fields (direction time byte baud), found 3"},
                      BadLine{"> 0 00 9600 x",
                              "expected 4 fields (direction time byte baud), found 5"}));

}  // namespace
}  // namespace velmora::sim
