// The production console's lines: a socket at each stage, the summary and the final table.
#include "cli/production_text.h"

#include <gtest/gtest.h>

namespace velmora::cli {
namespace {

using namespace std::chrono_literals;

// The fixed 19.44 s is what the expected lines show as "19.4 s", rounded to one decimal.
ChipRecord Ended(ChipResult result, std::string step = {}, std::vector<std::string> errors = {}) {
  ChipRecord chip;
  chip.result = result;
  chip.step = std::move(step);
  chip.errors = std::move(errors);
  chip.duration_s = 19.44;
  return chip;
}

TEST(SocketLine, ShowsEachStageAndHowTheChipEnded) {
  // The cases below hold the addresses of these records, so they must be named locals that outlive
  // the table.
  const ChipRecord passed = Ended(ChipResult::kPass);
  const ChipRecord failed =
      Ended(ChipResult::kFail, "block 17", {"Program error, please try again !"});
  const ChipRecord empty = Ended(ChipResult::kNoChip, "detect", {"8051 not ready !"});
  struct Case {
    SocketShown socket;
    std::string line;
  };
  // The bar has 20 marks: probe 60 of 600 fills 2, block 512 of 1024 fills 10. The rate is 512 *
  // 128 bytes over 5 s, 13107 B/s, shown as 13.1 KB/s with 1000 bytes to the KB. Port and state
  // are padded to 7 and 12 characters so that the lines of all sockets align, which is why "idle"
  // ends in blanks.
  const Case cases[] = {
      {{"COM1", SocketState::kIdle}, "COM1   idle        "},
      {{"COM1", SocketState::kDetecting, 60, 600, 1.2s},
       "COM1   detecting   [##..................] probe 60, 1 s"},
      {{"COM12", SocketState::kProgramming, 512, 1024, 5.0s},
       "COM12  programming [##########..........]  512/1024 blocks  13.1 KB/s"},
      {{"COM1", SocketState::kErasing}, "COM1   erasing     "},
      {{"COM2", SocketState::kEnded, 0, 0, 0s, 128, &passed}, "COM2   pass        in 19.4 s"},
      {{"COM3", SocketState::kEnded, 0, 0, 0s, 128, &failed},
       "COM3   FAIL        at block 17: Program error, please try again !"},
      {{"COM4", SocketState::kEnded, 0, 0, 0s, 128, &empty}, "COM4   no chip     "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SocketLine(c.socket), c.line);
}

TEST(ChipOutcome, SaysWhereAndWhyAChipFailed) {
  EXPECT_EQ(ChipOutcome(Ended(ChipResult::kFail, "erase",
                              {"Erase error !", "Program error, please try again !"})),
            "FAIL at erase: Erase error ! / Program error, please try again !");
  // An abort may come before any step is known; the " at ..." part is then dropped.
  EXPECT_EQ(ChipOutcome(Ended(ChipResult::kAborted, "block 3")), "aborted at block 3");
  EXPECT_EQ(ChipOutcome(Ended(ChipResult::kAborted)), "aborted");
  EXPECT_EQ(ChipOutcome(Ended(ChipResult::kPass)), "pass in 19.4 s");
}

TEST(ChipOutcome, APassWithoutItsRecordSaysSo) {
  ChipRecord chip = Ended(ChipResult::kPass);
  chip.serial_number = 1042;
  chip.serial = "1042";
  // A record error on a passed chip changes the wording from "pass" to "passed, NOT recorded" and
  // marks the serial as void.
  chip.record_error = "database is locked";
  EXPECT_EQ(ChipOutcome(chip),
            "passed, NOT recorded in 19.4 s, serial 1042 (void): database is locked");
  Tally totals;
  totals.passed = 3;
  // A pass that was not recorded counts as a chip but not as yield: 3 of 4 is 75.0 %.
  totals.Add(ChipResult::kPass, false);
  EXPECT_EQ(SummaryLine(1, totals, std::nullopt),
            "Round 1: 3 passed, 0 failed, 0 no chip, 1 passed NOT recorded; yield 75.0 %");
}

TEST(SummaryLine, CountsYieldAndRate) {
  Tally totals;
  totals.passed = 7;
  totals.failed = 1;
  EXPECT_EQ(SummaryLine(2, totals, 480.4),
            "Round 2: 7 passed, 1 failed, 0 no chip; yield 87.5 %, 480 chips/h");
  // Aborted chips stay out of the yield: it remains 7 of 8, where counting them would give 7 of
  // 10. Without a rate the chips/h part disappears.
  totals.aborted = 2;
  EXPECT_EQ(SummaryLine(2, totals, std::nullopt),
            "Round 2: 7 passed, 1 failed, 0 no chip, 2 aborted; yield 87.5 %");
}

TEST(FinalTable, ARowPerPortAndTheTotals) {
  Tally com1, com2;
  com1.passed = 3;
  com2.passed = 2;
  com2.failed = 1;
  com2.no_chip = 1;
  const std::string ports[] = {"COM1", "COM2"};
  // Matched to ports by position, so both arrays must keep the same order and length.
  const Tally tallies[] = {com1, com2};
  // The total's yield comes from the summed counts, 5 of 6. The rate counts passed and failed
  // chips but no empty sockets: 6 chips in 120 s make 180 an hour.
  EXPECT_EQ(FinalTable(ports, tallies, 120s),
            "Port      Passed  Failed  No chip  Aborted     Yield\n"
            "COM1           3       0        0        0   100.0 %\n"
            "COM2           2       1        1        0    66.7 %\n"
            "Total          5       1        1        0    83.3 %\n"
            "180 chips/h over 120 s\n");
}

}  // namespace
}  // namespace velmora::cli
