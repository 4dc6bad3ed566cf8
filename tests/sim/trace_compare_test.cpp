/*
 * Hands CompareTraces a fixed three-entry transcript and an altered copy, then checks the verdict
 * and, in two tests, the exact wording of the difference. Tests change their own copy of
 * kExpected, so none affects another. The optional third argument holds a time tolerance in
 * microseconds, then a flag for comparing rates.
 */
#include "sim/trace_compare.h"

#include <gtest/gtest.h>

namespace velmora::sim {
namespace {

const Transcript kExpected{
    {Direction::kToChip, 0, 0x00, 9600},
    {Direction::kToHost, 2100, 0x73, 9600},
    {Direction::kToChip, 1000000, 0xC1, 115200},
};

Transcript Shifted(Transcript transcript, std::int64_t by_us) {
  for (TraceEntry& entry : transcript)
    entry.time_us += by_us;
  return transcript;
}

TEST(TraceCompare, IgnoresTimesUnlessAsked) {
  Transcript actual = kExpected;
  // Entry 1 moves from 2100 to 99999 us and still matches, because no tolerance is passed.
  actual[1].time_us = 99999;
  EXPECT_TRUE(CompareTraces(kExpected, actual).same);
}

TEST(TraceCompare, FindsTheFirstWrongByte) {
  Transcript actual = kExpected;
  actual[2].value = 0xC2;
  const TraceComparison result = CompareTraces(kExpected, actual);
  EXPECT_FALSE(result.same);
  EXPECT_EQ(result.difference,
            "entry 2: expected '> 1000000 C1 115200', got '> 1000000 C2 115200' "
            "(3 entries expected, 3 recorded)");
}

TEST(TraceCompare, FindsAWrongDirection) {
  Transcript actual = kExpected;
  actual[1].direction = Direction::kToChip;
  EXPECT_FALSE(CompareTraces(kExpected, actual).same);
}

TEST(TraceCompare, FindsMissingAndExtraBytes) {
  // Without its last entry the copy ends at index 1, so the first gap is entry 2. Swapping the
  // arguments below turns the same entry into an extra one.
  const Transcript shorter(kExpected.begin(), kExpected.end() - 1);
  const TraceComparison missing = CompareTraces(kExpected, shorter);
  EXPECT_EQ(missing.difference,
            "entry 2: expected '> 1000000 C1 115200', got nothing (3 entries expected, 2 "
            "recorded)");
  EXPECT_FALSE(CompareTraces(shorter, kExpected).same);
}

TEST(TraceCompare, ComparesRatesUnlessTold) {
  Transcript actual = kExpected;
  actual[2].baud = 57600;
  EXPECT_FALSE(CompareTraces(kExpected, actual).same);
  EXPECT_TRUE(CompareTraces(kExpected, actual, {std::nullopt, false}).same);
}

TEST(TraceCompare, TimesCountFromEachTracesFirstByteWithinTheTolerance) {
  Transcript actual = Shifted(kExpected, 5000000);
  // Counted from its first byte, entry 1 is now at 2500 us against 2100: the 400 us gap fits 500
  // but not 300.
  actual[1].time_us += 400;
  EXPECT_TRUE(CompareTraces(kExpected, actual, {500}).same);
  EXPECT_FALSE(CompareTraces(kExpected, actual, {300}).same);
}

TEST(TraceCompare, EmptyTracesAreEqual) {
  EXPECT_TRUE(CompareTraces({}, {}, {0}).same);
}

}  // namespace
}  // namespace velmora::sim
