// What the production windows say: a round's end and whether the job ends with it, a chip's
// line in a tile and its row in the history (a pass whose record was lost told as such, the
// date of a chip not of today), a socket's progress, the totals.
#include "app/production/window_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/production/history_time.h"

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
  EXPECT_EQ(HistoryCells(failed, {})[3], "fail");
}

// A pass whose record was not stored is no pass: the tile, the history and the counts say so.
TEST(WindowTexts, APassWithoutItsRecordSaysSoWherePassesAreShown) {
  ChipRecord chip;
  chip.result = ChipResult::kPass;
  chip.serial_number = 1042;
  chip.serial = "1042";
  EXPECT_EQ(HistoryCells(chip, {})[3], "pass");
  chip.record_error = "database is locked";
  EXPECT_EQ(ChipDetail(chip), "passed, NOT recorded: database is locked");
  EXPECT_EQ(HistoryCells(chip, {})[3], "pass, NOT recorded");
  EXPECT_EQ(HistoryCells(chip, {})[2], "1042") << "its number is shown, to be set aside";

  Tally socket;
  socket.passed = 3;
  socket.failed = 1;
  EXPECT_EQ(CountsText(socket), "3 passed, 1 failed, 0 no chip");
  socket.unrecorded = 1;
  EXPECT_EQ(CountsText(socket), "3 passed, 1 failed, 0 no chip, 1 not recorded");
  EXPECT_EQ(TotalsText(socket, std::nullopt),
            "Passed 3   Failed 1   No chip 0   Not recorded 1   Yield 60.0 %");

  RoundEnd end;
  end.round = 2;
  end.round_tally = socket;
  end.store_error = "database is locked";
  const RoundSaying said = SayRoundEnd(end, false);
  EXPECT_EQ(said.text.rfind("Round 2: 3 passed, 1 failed, 0 no chip, 1 not recorded. ", 0), 0u)
      << said.text;
  EXPECT_TRUE(said.job_ended);
}

// A fixed "today", 2026-12-17: the time alone for a chip of that day, the date before it for
// any other, whichever way the clock differs.
TEST(WindowTexts, TheHistorysTimeHasTheDateWhenTheChipIsNotOfToday) {
  using namespace std::chrono;
  const local_days today{2026y / December / 17};
  struct Case {
    const char* name;
    local_seconds ended;
    const char* shown;
  };
  const Case cases[] = {
      {"today", today + 14h + 3min + 22s, "14:03:22"},
      {"today's first second", today, "00:00:00"},
      {"today's last second", today + 23h + 59min + 59s, "23:59:59"},
      {"yesterday's last second", today - 1s, "2026-12-16 23:59:59"},
      {"the same day a month before", local_days{2026y / November / 17} + 14h + 3min + 22s,
       "2026-11-17 14:03:22"},
      {"the same day a year before", local_days{2025y / December / 17} + 9h, "2025-12-17 09:00:00"},
      {"tomorrow (the clock was set back)", today + days{1} + 1s, "2026-12-18 00:00:01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HistoryTime(c.ended, today), c.shown);
  }
}

#ifndef _WIN32
// The history's row reads the chip's end in the station's time zone (TZ, read by POSIX).
TEST(WindowTexts, AChipsEndIsReadInTheLocalTimeZone) {
  using namespace std::chrono;
  ChipRecord chip;
  chip.end = sys_days{2026y / December / 17} + 2h + 3min + 4s;  // UTC
  const char* const zone = std::getenv("TZ");
  const std::string kept = zone != nullptr ? zone : "";
  struct Case {
    const char* zone;
    local_days today;
    const char* shown;
  };
  const Case cases[] = {
      {"UTC0", local_days{2026y / December / 17}, "02:03:04"},
      {"EST5", local_days{2026y / December / 17}, "2026-12-16 21:03:04"},
      {"EST5", local_days{2026y / December / 16}, "21:03:04"},
      {"JST-9", local_days{2026y / December / 17}, "11:03:04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    ASSERT_EQ(setenv("TZ", c.zone, 1), 0);
    tzset();
    EXPECT_EQ(HistoryCells(chip, c.today)[0], c.shown);
  }
  if (zone != nullptr)
    setenv("TZ", kept.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}
#endif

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
