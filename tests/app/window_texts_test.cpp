// What the production windows say: a round's end and whether the job ends with it, a chip's
// line in a tile, a socket's progress.
#include "app/production/window_texts.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct RoundCase {
  const char* name;
  RoundEnd end;
  bool session_ended;
  std::string_view says;
  bool job_ended;
};

RoundEnd Round(std::optional<std::string> store_error, bool used_up) {
  RoundEnd end;
  end.round = 3;
  end.round_tally.passed = 2;
  end.round_tally.failed = 1;
  end.store_error = std::move(store_error);
  end.numbers_used_up = used_up;
  return end;
}

TEST(WindowTexts, ARoundEndSaysWhetherTheJobGoesOn) {
  const RoundCase cases[] = {
      {"goes on", Round(std::nullopt, false), false, "Replace the chips, then press Start.", false},
      {"stopped", Round(std::nullopt, false), true, "The job has ended.", true},
      {"record lost", Round("disk full", false), false,
       "could not be written, so the job ends: disk full", true},
      {"numbers used up", Round(std::nullopt, true), false, "numbers are used up", true},
  };
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RoundSaying said = SayRoundEnd(c.end, c.session_ended);
    EXPECT_EQ(said.text.rfind("Round 3: 2 passed, 1 failed, 0 no chip. ", 0), 0u) << said.text;
    EXPECT_NE(said.text.find(c.says), std::string::npos) << said.text;
    EXPECT_EQ(said.job_ended, c.job_ended);
  }
}

TEST(WindowTexts, AChipSaysItsNumberOrWhereItFailed) {
  ChipRecord passed;
  passed.result = ChipResult::kPass;
  passed.duration_s = 12.34;
  EXPECT_EQ(ChipDetail(passed), "12.3 s");
  passed.serial_number = 1042;
  passed.serial = "1042";
  EXPECT_EQ(ChipDetail(passed), "No. 1042");

  ChipRecord failed;
  failed.result = ChipResult::kFail;
  failed.step = "erase";
  failed.errors = {"Erase error !"};
  EXPECT_EQ(ChipDetail(failed), "erase: Erase error !");
  EXPECT_EQ(HistoryCells(failed)[3], "fail");
}

TEST(WindowTexts, ProgressNamesBlocksWhileProgramming) {
  EXPECT_EQ(ProgressDetail(SocketState::kProgramming, 12, 1024), "block 12/1024");
  EXPECT_EQ(ProgressDetail(SocketState::kErasing, 0, 0), "erasing");
}

TEST(WindowTexts, TotalsGiveTheRateOnceKnown) {
  Tally totals;
  totals.passed = 7;
  totals.failed = 1;
  EXPECT_EQ(TotalsText(totals, std::nullopt), "Passed 7   Failed 1   No chip 0   Yield 87.5 %");
  EXPECT_EQ(TotalsText(totals, 412.4),
            "Passed 7   Failed 1   No chip 0   Yield 87.5 %   412 chips/h");
}

}  // namespace
}  // namespace velmora
