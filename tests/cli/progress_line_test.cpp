// The progress line that velmora-cli draws on a terminal.
#include "cli/progress_line.h"

#include <gtest/gtest.h>

namespace velmora::cli {
namespace {

using namespace std::chrono_literals;

struct LineCase {
  const char* name;
  ProgressState state;
  const char* suffix;  // what follows the bar
};

const LineCase kLines[] = {
    {"PlainCountsOnly", {ProgressUnit::kPlain, 3, 10, 1s, 0, 0}, " 3/10"},
    // The 60th attempt begins after 59 of 3 ms each: 541 more take 1.62 s.
    {"DetectionTimeLeft",
     {ProgressUnit::kAttempts, 60, 600, 177ms, 0, 0},
     " 60/600, 1.6 s left to reset the chip"},
    // The first attempt has only begun: nothing to reckon from yet.
    {"DetectionAtTheFirstAttempt", {ProgressUnit::kAttempts, 1, 600, 5ms, 0, 0}, " 1/600"},
    // 256 blocks of 128 bytes in 4 s: 8192 B/s; 98304 bytes left take 12 s.
    {"BlocksRateAndTimeLeft",
     {ProgressUnit::kBlocks, 256, 1024, 4s, 131072, 128},
     " 256/1024 blocks, 8192 B/s, 0:12 left"},
    // The last block of 300 bytes holds 44: done is the image's size, not 3 * 128.
    {"PartialLastBlock",
     {ProgressUnit::kBlocks, 3, 3, 300ms, 300, 128},
     " 3/3 blocks, 1000 B/s, 0:00 left"},
    // A part of a second left shows as a whole second: "0:00" only when done.
    {"TimeLeftRoundsUp",
     {ProgressUnit::kBlocks, 1, 3, 1s, 300, 128},
     " 1/3 blocks, 128 B/s, 0:02 left"},
    {"MinutesLeft",
     {ProgressUnit::kBlocks, 10, 1024, 10s, 131072, 128},
     " 10/1024 blocks, 128 B/s, 16:54 left"},
    {"PositionBeyondTheRange", {ProgressUnit::kPlain, 12, 10, 1s, 0, 0}, " 10/10"},
};

class ProgressLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ProgressLineTest, BarThenFigures) {
  const LineCase& c = GetParam();
  const std::string line = ProgressLine(c.state);
  const std::size_t bar_end = line.find(']');
  ASSERT_NE(bar_end, std::string::npos) << line;
  EXPECT_EQ(line.substr(bar_end + 1), c.suffix);
  EXPECT_EQ(bar_end, 41u) << "a bar of 40 marks";
}

INSTANTIATE_TEST_SUITE_P(Lines, ProgressLineTest, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressLine, BarFillsInProportion) {
  EXPECT_EQ(ProgressLine({ProgressUnit::kPlain, 1, 4, 0s, 0, 0}).substr(0, 42),
            "[##########..............................]");
  EXPECT_EQ(ProgressLine({ProgressUnit::kPlain, 4, 4, 0s, 0, 0}).substr(0, 42),
            "[########################################]");
  EXPECT_EQ(ProgressLine({ProgressUnit::kPlain, 1, 0, 0s, 0, 0}), "") << "no range, no bar";
}

}  // namespace
}  // namespace velmora::cli
