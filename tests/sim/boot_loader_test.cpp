/*
 * Drives the simulated chip byte by byte through Hear and checks its replies, the events it
 * reports and the image it ends up with. Time is passed in with each byte, so nothing here sleeps.
 * Most tests first get the chip detected with a probe and then send a command byte; a block
 * command is followed by length, data and a two-byte sum, and the last sum byte brings the status.
 * Faults go into the ChipSetup before the chip is built, as text through AddFault or field by
 * field.
 */
#include "sim/boot_loader.h"

#include <gtest/gtest.h>

#include <numeric>

#include "sim/boot_loader_bytes.h"

namespace velmora::sim {
namespace {

using std::chrono::milliseconds;

const SimTime kStart = SimTime{} + std::chrono::hours(1);

// Keeps the reply bytes and drops their delays, rate switches and hang-ups; tests that care about
// those read them from the response itself.
std::vector<std::uint8_t> Values(const ChipResponse& response) {
  std::vector<std::uint8_t> values;
  for (const Reply& reply : response.replies)
    values.push_back(reply.value);
  return values;
}

// Feeds one block exchange after the command byte: length, data, sum; returns the status reply.
ChipResponse FeedBlock(BootLoader& chip, const std::vector<std::uint8_t>& data,
                       std::uint32_t sum_sent, SimTime at = kStart) {
  // The length travels as one byte, so data may hold at most 255 bytes; 129 still fits, which lets
  // a test send a block that is too long. EXPECT is used because ASSERT needs a function that
  // returns void.
  EXPECT_TRUE(chip.Hear(static_cast<std::uint8_t>(data.size()), at).replies.empty());
  for (const std::uint8_t byte : data)
    EXPECT_TRUE(chip.Hear(byte, at).replies.empty());
  EXPECT_TRUE(chip.Hear(static_cast<std::uint8_t>(sum_sent >> 8), at).replies.empty());
  return chip.Hear(static_cast<std::uint8_t>(sum_sent & 0xFF), at);
}

// The 32-bit start value keeps the addition from wrapping at 256: two bytes of 0xFF give 0x01FE,
// not 0xFE.
std::uint32_t Sum(const std::vector<std::uint8_t>& data) {
  return std::accumulate(data.begin(), data.end(), std::uint32_t{0});
}

BootLoader DetectedChip(const ChipSetup& setup = {}) {
  BootLoader chip(setup);
  EXPECT_EQ(chip.Hear(wire::kProbe, kStart).event, ChipEvent::kDetected);
  return chip;
}

TEST(BootLoader, IgnoresEverythingButTheProbeBeforeDetection) {
  BootLoader chip({});
  for (const std::uint8_t byte : {0xC1, 0xC2, 0xC3, 0x5A, 0xFF}) {
    EXPECT_TRUE(chip.Hear(byte, kStart).replies.empty());
  }
  EXPECT_FALSE(chip.Detected());
}

TEST(BootLoader, AnswersTheProbeWithItsBaudCodeAndSwitches) {
  BootLoader chip({0x26, {}, {}});
  const ChipResponse response = chip.Hear(wire::kProbe, kStart);
  ASSERT_EQ(Values(response), std::vector<std::uint8_t>{0x26});
  // The switch to the new rate hangs on the reply that carries the code, here 0x26 for 38400 baud.
  EXPECT_EQ(response.replies[0].switch_to_baud, 38400u);
  EXPECT_EQ(response.event, ChipEvent::kDetected);
  EXPECT_TRUE(chip.Detected());
}

TEST(BootLoader, ErasesWithAckThenStatusAfterTheEraseTime) {
  BootLoader chip = DetectedChip({0x73, {}, {milliseconds(150), {}}});
  const ChipResponse response = chip.Hear(wire::kEraseCommand, kStart);
  EXPECT_EQ(Values(response), (std::vector<std::uint8_t>{0x5A, 0xA5}));
  // The erase time is charged to the status reply; the ack goes out with no work before it.
  EXPECT_EQ(response.replies[0].work, Nanos{0});
  EXPECT_EQ(response.replies[1].work, milliseconds(150));
  EXPECT_EQ(response.event, ChipEvent::kErased);
}

TEST(BootLoader, WritesBlocksOneAfterAnotherFromAddressZero) {
  BootLoader chip = DetectedChip();
  std::vector<std::uint8_t> full(128), tail{1, 2, 3};
  // The values run from 100 to 227 and add up to 20928, or 0x51C0, so a chip that swapped the two
  // sum bytes or ignored the high one would fail here.
  std::iota(full.begin(), full.end(), std::uint8_t{100});
  ASSERT_EQ(Values(chip.Hear(wire::kBlockCommand, kStart)), std::vector<std::uint8_t>{0x5A});
  EXPECT_EQ(Values(FeedBlock(chip, full, Sum(full))), std::vector<std::uint8_t>{0xA5});
  ASSERT_EQ(Values(chip.Hear(wire::kBlockCommand, kStart)), std::vector<std::uint8_t>{0x5A});
  EXPECT_EQ(Values(FeedBlock(chip, tail, Sum(tail))), std::vector<std::uint8_t>{0xA5});

  std::vector<std::uint8_t> expected = full;
  // The short block follows directly at address 128 and is not padded, so the image is 131 bytes
  // long.
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(chip.Image(), expected);
  EXPECT_EQ(chip.BlocksWritten(), 2u);
}

TEST(BootLoader, RefusesABlockWhoseSumIsWrongAndWritesNothing) {
  BootLoader chip = DetectedChip();
  const std::vector<std::uint8_t> data{0xFF, 0xFF};
  ASSERT_EQ(Values(chip.Hear(wire::kBlockCommand, kStart)), std::vector<std::uint8_t>{0x5A});
  // The true sum is 0x01FE and 0x01FF is sent: the high byte is right, so the chip must compare
  // the low one too.
  const ChipResponse response = FeedBlock(chip, data, Sum(data) + 1);
  EXPECT_EQ(Values(response), std::vector<std::uint8_t>{wire::kStatusFailed});
  EXPECT_EQ(response.event, ChipEvent::kBlockRefused);
  EXPECT_TRUE(chip.Image().empty());
}

TEST(BootLoader, RefusesABlockLongerThanItsBuffer) {
  BootLoader chip = DetectedChip();
  // The sum, 129, is sent correctly, which leaves the length as the reason for the refusal.
  const std::vector<std::uint8_t> data(129, 0x01);
  ASSERT_EQ(Values(chip.Hear(wire::kBlockCommand, kStart)), std::vector<std::uint8_t>{0x5A});
  EXPECT_EQ(Values(FeedBlock(chip, data, Sum(data))),
            std::vector<std::uint8_t>{wire::kStatusFailed});
}

TEST(BootLoader, IgnoresUnknownCommandsAndEarlyStrayProbes) {
  BootLoader chip = DetectedChip();
  // 0x00 is the probe byte itself: 5 ms after detection it is still ignored as a stray and does
  // not count as a restart.
  for (const std::uint8_t byte : {0x00, 0x5A, 0xA5, 0xC4, 0xFF}) {
    EXPECT_TRUE(chip.Hear(byte, kStart + milliseconds(5)).replies.empty()) << int{byte};
  }
  // An answer here shows that none of the ignored bytes opened an exchange or hung the chip.
  EXPECT_EQ(Values(chip.Hear(wire::kFinishCommand, kStart)), std::vector<std::uint8_t>{0x5A});
}

TEST(BootLoader, TakesALateProbeAsAFreshStart) {
  BootLoader chip = DetectedChip();
  // A probe exactly at the end of the window already counts as late. The restart shows in the
  // event, while the probe that caused it gets no reply.
  const ChipResponse response = chip.Hear(wire::kProbe, kStart + kStrayProbeWindow);
  EXPECT_EQ(response.event, ChipEvent::kRestart);
  EXPECT_TRUE(response.replies.empty());
}

TEST(BootLoader, FinishEndsTheRunAndLaterBytesGoUnanswered) {
  BootLoader chip = DetectedChip();
  const ChipResponse response = chip.Hear(wire::kFinishCommand, kStart);
  EXPECT_EQ(Values(response), std::vector<std::uint8_t>{0x5A});
  EXPECT_EQ(response.event, ChipEvent::kFinished);
  EXPECT_TRUE(chip.Hear(wire::kEraseCommand, kStart).replies.empty());
}

TEST(BootLoader, EraseEmptiesTheImage) {
  BootLoader chip = DetectedChip();
  const std::vector<std::uint8_t> data{7};
  ASSERT_EQ(Values(chip.Hear(wire::kBlockCommand, kStart)), std::vector<std::uint8_t>{0x5A});
  // The block must be accepted first, or an empty image after the erase would prove nothing.
  ASSERT_EQ(Values(FeedBlock(chip, data, 7)), std::vector<std::uint8_t>{0xA5});
  ASSERT_EQ(chip.Hear(wire::kEraseCommand, kStart).event, ChipEvent::kErased);
  EXPECT_TRUE(chip.Image().empty());
  EXPECT_EQ(chip.BlocksWritten(), 0u);
}

// Faults, one per row: what the chip says to a probe, or to the command after detection.
struct FaultCase {
  const char* fault;
  std::uint8_t command;  // wire::kProbe: the first probe itself
  std::vector<std::uint8_t> expected;
};

class BootLoaderFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(BootLoaderFault, AnswersAsTheFaultSays) {
  const FaultCase& c = GetParam();
  ChipSetup setup;
  std::string error;
  // A misspelt fault stops the test here; otherwise the row would run against a healthy chip.
  ASSERT_TRUE(AddFault(c.fault, setup.faults, error)) << error;
  BootLoader chip(setup);
  // Faults in the erase, block and finish exchanges show after detection, so those rows need an
  // answered probe first.
  if (c.command != wire::kProbe) {
    ASSERT_FALSE(chip.Hear(wire::kProbe, kStart).replies.empty());
  }
  EXPECT_EQ(Values(chip.Hear(c.command, kStart)), c.expected);
}

// Probes and blocks count from 0: answer-from-probe=1 leaves the first probe, number 0, without an
// answer, and block-no-ack=0 hits the very first block. An empty list means that the chip says
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Faults, BootLoaderFault,
    ::testing::Values(FaultCase{"silent", wire::kProbe, {}},
                      FaultCase{"answer-from-probe=1", wire::kProbe, {}},
                      FaultCase{"noise-before-code", wire::kProbe, {0xFF, 0x5A, 0x73}},
                      FaultCase{"erase-no-ack", wire::kEraseCommand, {}},
                      FaultCase{"erase-bad-status", wire::kEraseCommand, {0x5A, 0x00}},
                      FaultCase{"block-no-ack=0", wire::kBlockCommand, {}},
                      FaultCase{"finish-no-ack", wire::kFinishCommand, {}},
                      FaultCase{"finish-bad-ack", wire::kFinishCommand, {0xA5}}));

TEST(BootLoader, LateAnswerHoldsTheCodeBack) {
  ChipSetup setup;
  setup.faults.late_answer_ms = 12;
  BootLoader chip(setup);
  const ChipResponse response = chip.Hear(wire::kProbe, kStart);
  ASSERT_EQ(Values(response), std::vector<std::uint8_t>{0x73});
  // The delay is carried as work on the reply, so the test can check it without waiting.
  EXPECT_EQ(response.replies[0].work, milliseconds(12));
}

TEST(BootLoader, AnswersFromTheNamedProbeOn) {
  ChipSetup setup;
  // Probes 0 and 1 stay unanswered and the third, number 2, gets the code.
  setup.faults.first_answered_probe = 2;
  BootLoader chip(setup);
  EXPECT_TRUE(chip.Hear(wire::kProbe, kStart).replies.empty());
  EXPECT_TRUE(chip.Hear(wire::kProbe, kStart).replies.empty());
  EXPECT_EQ(Values(chip.Hear(wire::kProbe, kStart)), std::vector<std::uint8_t>{0x73});
}

TEST(BootLoader, BlockFaultsHitOnlyTheirBlock) {
  ChipSetup setup;
  // Block 1 is answered with 0x00 and not stored, but it still counts, so the third exchange is
  // block 2 and ends with the hang-up.
  setup.faults.block_bad_status = 1;
  setup.faults.hang_up_after_block = 2;
  BootLoader chip = DetectedChip(setup);
  const std::vector<std::uint8_t> data{1};
  std::vector<std::uint8_t> statuses;
  std::vector<bool> hang_ups;
  for (int block = 0; block < 3; ++block) {
    ASSERT_EQ(Values(chip.Hear(wire::kBlockCommand, kStart)), std::vector<std::uint8_t>{0x5A});
    const ChipResponse response = FeedBlock(chip, data, 1);
    // Indexing replies[0] below needs exactly this one reply to exist.
    ASSERT_EQ(response.replies.size(), 1u);
    statuses.push_back(response.replies[0].value);
    hang_ups.push_back(response.replies[0].hang_up_after);
  }
  EXPECT_EQ(statuses, (std::vector<std::uint8_t>{0xA5, 0x00, 0xA5}));
  EXPECT_EQ(hang_ups, (std::vector<bool>{false, false, true}));
  // The two bytes come from blocks 0 and 2; the one with the bad status left no gap.
  EXPECT_EQ(chip.Image(), (std::vector<std::uint8_t>{1, 1}));
  // Hung: nothing more is answered.
  EXPECT_TRUE(chip.Hear(wire::kBlockCommand, kStart).replies.empty());
}

TEST(BootLoader, BlockNoAckHangsAtItsBlockOnly) {
  ChipSetup setup;
  setup.faults.block_no_ack = 1;
  BootLoader chip = DetectedChip(setup);
  // Block 0 runs through normally, which shows that the fault waits for block 1.
  ASSERT_EQ(Values(chip.Hear(wire::kBlockCommand, kStart)), std::vector<std::uint8_t>{0x5A});
  ASSERT_EQ(Values(FeedBlock(chip, {9}, 9)), std::vector<std::uint8_t>{0xA5});
  EXPECT_TRUE(chip.Hear(wire::kBlockCommand, kStart).replies.empty());
  // A chip that had merely dropped the block command would acknowledge this, so silence shows that
  // it hangs.
  EXPECT_TRUE(chip.Hear(wire::kFinishCommand, kStart).replies.empty());
}

}  // namespace
}  // namespace velmora::sim
