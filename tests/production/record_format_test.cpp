// How a chip's record is written: the JSON line's keys, order and values, the times, the counts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "production/iso_time.h"
#include "production/store/chip_json.h"
#include "production/tally.h"

namespace velmora {
namespace {

using namespace std::chrono;

// A job set up by its options: no job file.
JobIdentity SomeJob() {
  JobIdentity job;
  job.station = "bench-3";
  job.user = "op";
  job.part = "KX111";
  job.file = "/home/op/fw.hex";
  job.image_size = 300;
  job.image_sha256 = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
  job.image_sum = 0x1A2B;
  job.version = "1.2.3";
  return job;
}

ChipRecord FailedChip() {
  ChipRecord chip;
  chip.port = "COM2";
  chip.device = "/dev/ttyUSB1";
  chip.round = 3;
  chip.result = ChipResult::kFail;
  chip.step = "block 17";
  chip.errors = {"Erase error !", "Program error, please try again !"};
  chip.start = sys_days(2026y / December / 17) + hours(9) + minutes(5) + milliseconds(7);
  chip.end = chip.start + milliseconds(2345);
  chip.duration_s = 2.34549;
  return chip;
}

TEST(ChipJson, OneLineWithEveryKeyInOrder) {
  EXPECT_EQ(ChipJsonLine(SomeJob(), FailedChip()),
            R"({"station":"bench-3","port":"COM2","device":"/dev/ttyUSB1","round":3,)"
            R"("part":"KX111","file":"/home/op/fw.hex","image_size":300,)"
            R"("image_sha256":"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",)"
            R"("image_sum":6699,"result":"fail","step":"block 17",)"
            R"("error":"Erase error ! / Program error, please try again !",)"
            R"("start":"2026-12-17T09:05:00.007Z","end":"2026-12-17T09:05:02.352Z",)"
            R"("duration_s":2.345,"version":"1.2.3"})");
}

TEST(ChipJson, AJobFromAJobFileNamesItAfterTheImage) {
  JobIdentity job = SomeJob();
  job.job_file = "/srv/jobs/board-a.vjob";
  job.job_file_sha256 = std::string(64, 'c');
  EXPECT_EQ(
      ChipJsonLine(job, FailedChip()),
      R"({"station":"bench-3","port":"COM2","device":"/dev/ttyUSB1","round":3,)"
      R"("part":"KX111","file":"/home/op/fw.hex","image_size":300,)"
      R"("image_sha256":"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",)"
      R"("image_sum":6699,"job_file":"/srv/jobs/board-a.vjob",)"
      R"("job_file_sha256":"cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",)"
      R"("result":"fail","step":"block 17",)"
      R"("error":"Erase error ! / Program error, please try again !",)"
      R"("start":"2026-12-17T09:05:00.007Z","end":"2026-12-17T09:05:02.352Z",)"
      R"("duration_s":2.345,"version":"1.2.3"})");
}

TEST(ChipJson, NamesThatNeedEscapingStayOneParsableLine) {
  JobIdentity job = SomeJob();
  job.file = "C:\\fw\\new\nline \"quoted\" \xff.hex";  // a byte that is not UTF-8 at the end
  const std::string line = ChipJsonLine(job, FailedChip());
  EXPECT_EQ(line.find('\n'), std::string::npos);
  const nlohmann::json parsed = nlohmann::json::parse(line);
  EXPECT_EQ(parsed["file"], "C:\\fw\\new\nline \"quoted\" \xef\xbf\xbd.hex");
}

TEST(ChipJson, EachResultHasItsName) {
  const std::pair<ChipResult, std::string_view> cases[] = {{ChipResult::kPass, "pass"},
                                                           {ChipResult::kFail, "fail"},
                                                           {ChipResult::kNoChip, "no-chip"},
                                                           {ChipResult::kAborted, "aborted"}};
  for (const auto& [result, name] : cases) {
    ChipRecord chip = FailedChip();
    chip.result = result;
    EXPECT_EQ(nlohmann::json::parse(ChipJsonLine(SomeJob(), chip))["result"], name);
  }
}

TEST(IsoUtcMillis, WritesUtcWithMillisecondsAndZeros) {
  const std::pair<system_clock::time_point, std::string_view> cases[] = {
      {sys_days(1970y / January / 1), "1970-01-01T00:00:00.000Z"},
      {sys_days(2024y / February / 29) + hours(23) + minutes(59) + seconds(59) + milliseconds(999),
       "2024-02-29T23:59:59.999Z"},
      // Below a millisecond is cut, never rounded up into the next second.
      {sys_days(2026y / December / 31) + hours(23) + minutes(59) + seconds(59) +
           microseconds(999999),
       "2026-12-31T23:59:59.999Z"},
  };
  for (const auto& [time, text] : cases)
    EXPECT_EQ(IsoUtcMillis(time), text);
}

TEST(Tally, YieldCountsOnlyChipsThatWereThere) {
  Tally tally;
  EXPECT_DOUBLE_EQ(tally.PassedShare(), 1.0);
  for (const ChipResult result : {ChipResult::kPass, ChipResult::kPass, ChipResult::kPass,
                                  ChipResult::kFail, ChipResult::kNoChip, ChipResult::kAborted})
    tally.Add(result);
  EXPECT_EQ(tally.Attempted(), 4u);
  EXPECT_DOUBLE_EQ(tally.PassedShare(), 0.75);
  EXPECT_DOUBLE_EQ(tally.PerHour(seconds(60)), 240.0);
  EXPECT_DOUBLE_EQ(tally.PerHour(seconds(0)), 0.0);
}

}  // namespace
}  // namespace velmora
