// What report makes of the records: each job's chips summed per port and in all, the numbers
// used as runs in their range's step, failures by step, and the three forms; the times --since
// takes.
#include "cli/report_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "cli/report_numbers.h"
#include "cli/since_option.h"
#include "production/iso_time.h"
#include "production/job_report.h"
#include "production/text_format.h"

namespace velmora::cli {
namespace {

using namespace std::chrono;

// The start must be in the full ISO layout: its first 17 characters, such as "2026-12-17T09:02:",
// are kept and "59.000Z" is added, so each chip ends in second 59 of the minute it started in. The
// serial's text is the number in decimal, and only a failed chip gets an error.
StoredChip Chip(std::string port, ChipResult result, std::optional<std::int64_t> serial,
                std::string start, std::string step = "") {
  StoredChip chip;
  chip.port = std::move(port);
  chip.result = result;
  chip.serial_number = serial;
  if (serial) chip.serial = std::to_string(*serial);
  chip.start = start;
  chip.end = start.substr(0, 17) + "59.000Z";
  chip.step = std::move(step);
  if (result == ChipResult::kFail) chip.error = "Erase error !";
  return chip;
}

StoredJob SomeJob() {
  StoredJob job;
  job.id = 7;
  job.station = "bench-3";
  job.user = "op";
  job.part = "KX111";
  job.image_sha256 = std::string(64, 'a');
  job.version = "1.2.3";
  job.serial_range = "board-a";
  job.file = "/srv/fw, rev \"B\".hex";  // a comma and quotes, for the CSV
  job.start = "2026-12-17T09:00:00.000Z";
  // The chips are in order of neither port nor time, so the summary has to sort the ports and look
  // for the earliest and latest times itself. Plain text order would put COM10 before COM2.
  job.chips = {
      Chip("COM10", ChipResult::kPass, 1003, "2026-12-17T09:02:00.000Z"),
      Chip("COM2", ChipResult::kFail, 1000, "2026-12-17T09:01:00.000Z", "erase"),
      Chip("COM2", ChipResult::kPass, 1000, "2026-12-17T09:03:00.000Z"),
      Chip("COM2", ChipResult::kFail, 1004, "2026-12-17T09:04:00.000Z", "block 3"),
      Chip("COM2", ChipResult::kFail, 1005, "2026-12-17T09:05:00.000Z", "erase"),
      Chip("COM10", ChipResult::kNoChip, 1001, "2026-12-17T09:00:30.000Z", "detect"),
  };
  return job;
}

TEST(Summarise, SumsEachPortAndTheJob) {
  // Kept in a variable because the reports point back to their jobs; a temporary would be gone
  // before they are read.
  const std::vector<StoredJob> jobs = {SomeJob()};
  const std::vector<JobReport> reports = Summarise(jobs);
  ASSERT_EQ(reports.size(), 1u);
  const JobReport& report = reports[0];
  ASSERT_EQ(report.ports.size(), 2u);
  const PortReport& com2 = report.ports[0];  // COM2 before COM10
  EXPECT_EQ(com2.port, "COM2");
  EXPECT_EQ(com2.Chips(), 4u);
  EXPECT_EQ(com2.tally.passed, 1u);
  EXPECT_EQ(com2.tally.failed, 3u);
  EXPECT_EQ(com2.failures_by_step,
            (std::map<std::string, std::uint32_t>{{"block 3", 1}, {"erase", 2}}));
  // Only passed chips' numbers count as used.
  EXPECT_EQ(com2.lowest_serial_text, "1000");
  EXPECT_EQ(com2.highest_serial_text, "1000");
  // First is the earliest start and last the latest end, whatever the result: the failure of 09:05
  // ends at 09:05:59.
  EXPECT_EQ(com2.first, "2026-12-17T09:01:00.000Z");
  EXPECT_EQ(com2.last, "2026-12-17T09:05:59.000Z");
  const PortReport& com10 = report.ports[1];
  EXPECT_EQ(com10.tally.no_chip, 1u);
  EXPECT_TRUE(com10.failures_by_step.empty()) << "an empty socket is no failure";
  EXPECT_EQ(report.total.Chips(), 6u);
  // The lowest number comes from COM2 and the highest from COM10. 1004 and 1005 were on failed
  // chips and do not raise it.
  EXPECT_EQ(report.total.lowest_serial_text, "1000");
  EXPECT_EQ(report.total.highest_serial_text, "1003");
  // The empty socket's attempt at 09:00:30 is the earliest of all, so attempts without a chip
  // count towards the job's time.
  EXPECT_EQ(report.total.first, "2026-12-17T09:00:30.000Z");
}

TEST(ReportText, TheThreeForms) {
  const std::vector<StoredJob> jobs = {SomeJob()};
  const std::vector<JobReport> reports = Summarise(jobs);

  const std::string table = ReportTable(reports, true);
  EXPECT_NE(table.find("Job 7 'board-a'"), std::string::npos) << table;
  // One passed of four chips gives 25.0 %.
  EXPECT_NE(table.find("COM2          4       1       3        0        0    25.0 %"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("block 3 1, erase 2"), std::string::npos) << table;
  EXPECT_NE(table.find("1000, 1003"), std::string::npos) << "two numbers, not a run\n" << table;
  EXPECT_EQ(table.find(" \n"), std::string::npos) << "no line ends in blanks";

  const std::string csv = ReportCsv(reports, false);
  // Inside a quoted CSV field each quote is doubled, and the comma in the file's name no longer
  // separates fields.
  EXPECT_NE(csv.find(",\"/srv/fw, rev \"\"B\"\".hex\","), std::string::npos) << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4) << "a header, two ports, the total";
  const std::string chips_csv = ReportCsv(reports, true);
  // Asked for single chips, the CSV has one row for each of the 6 under the header, and none for
  // ports or the total.
  EXPECT_EQ(std::count(chips_csv.begin(), chips_csv.end(), '\n'), 7) << chips_csv;

  const nlohmann::json json = nlohmann::json::parse(ReportJson(reports, true));
  ASSERT_EQ(json.size(), 1u);
  EXPECT_EQ(json[0]["name"], "board-a");
  // Index 0 is COM2, as the ports are sorted by their number.
  EXPECT_EQ(json[0]["ports"][0]["failures_by_step"]["erase"], 2);
  EXPECT_EQ(json[0]["total"]["serial_last"], "1003");
  EXPECT_EQ(json[0]["chips"].size(), 6u);
  // Text even for a plain number, because a list's serials, such as addresses, have no numeric
  // form.
  EXPECT_TRUE(json[0]["chips"][0]["serial"].is_string());

  // With no jobs the table gives a sentence for the reader, while the JSON stays a valid, empty
  // array.
  EXPECT_EQ(ReportTable({}, false), "No chips are on record for this choice.\n");
  EXPECT_EQ(ReportJson({}, false), "[]\n");
}

// A job run from a job file names it under the job's heading, and in the CSV's and the JSON's
// own columns; a job without one has no such line, empty fields and nulls.
TEST(ReportText, TheJobFileInEachForm) {
  StoredJob from_file = SomeJob();
  from_file.job_file = "/srv/jobs/board-a.vjob";
  from_file.job_file_sha256 = std::string(64, 'c');
  StoredJob without = SomeJob();
  // Apart from the job file, the id is the only difference between the two jobs.
  without.id = 8;
  const std::vector<StoredJob> jobs = {from_file, without};
  const std::vector<JobReport> reports = Summarise(jobs);
  ASSERT_EQ(reports.size(), 2u);

  const std::string table = ReportTable(reports, false);
  // Starts with the line break that ends the line before, so joined to the SHA-256 text it matches
  // only if it comes directly below it.
  const std::string line =
      "\n  Job file /srv/jobs/board-a.vjob, SHA-256 " + std::string(64, 'c') + "\n";
  EXPECT_NE(table.find("\n  SHA-256 " + std::string(64, 'a') + line), std::string::npos)
      << "below the image's SHA-256\n"
      << table;
  // The first and the last occurrence are the same, so the text appears just once.
  EXPECT_EQ(table.find("Job file"), table.rfind("Job file")) << "the other job has none\n" << table;

  const std::string csv = ReportCsv(reports, false);
  EXPECT_NE(csv.find(",image_sha256,job_file,job_file_sha256,port,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("," + std::string(64, 'a') + ",/srv/jobs/board-a.vjob," +
                     std::string(64, 'c') + ",COM2,"),
            std::string::npos)
      << csv;
  // The two fields stay in the row though they are empty, which keeps the port and what follows in
  // their columns.
  EXPECT_NE(csv.find("," + std::string(64, 'a') + ",,,COM2,"), std::string::npos) << csv;

  const nlohmann::json json = nlohmann::json::parse(ReportJson(reports, false));
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[0]["job_file"], "/srv/jobs/board-a.vjob");
  EXPECT_EQ(json[0]["job_file_sha256"], std::string(64, 'c'));
  EXPECT_TRUE(json[1]["job_file"].is_null());
  EXPECT_TRUE(json[1]["job_file_sha256"].is_null());
}

TEST(NumberRuns, NumbersOneStepApartMakeARun) {
  // In the last case a run ends at the type's highest value, where adding the step to look for the
  // next number would overflow.
  constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
  // Only neighbours in the sorted numbers are compared, and they must lie exactly one step apart.
  // In steps of 2 the numbers 1, 2, 3 give three runs: 1 and 3 are a step apart, but 2 stands
  // between them.
  struct Case {
    const char* what;
    std::vector<std::int64_t> numbers;
    std::int64_t step;
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
  } const cases[] = {
      {"none", {}, 1, {}},
      {"one", {7}, 1, {{7, 7}}},
      {"apart", {100, 103}, 1, {{100, 100}, {103, 103}}},
      {"a run and one", {100, 101, 102, 105}, 1, {{100, 102}, {105, 105}}},
      {"steps of 2", {1, 3, 5, 9}, 2, {{1, 5}, {9, 9}}},
      {"a step of 1 in steps of 2", {1, 2, 3}, 2, {{1, 1}, {2, 2}, {3, 3}}},
      {"no step counts as 1", {4, 5}, 0, {{4, 5}}},
      {"up to the highest", {kHighest - 1, kHighest}, 1, {{kHighest - 1, kHighest}}},
  };
  for (const Case& c : cases) {
    std::map<std::int64_t, std::string> numbers;
    // The "n" makes the text differ from the number, so the checks below prove that a run takes
    // its texts from the map and does not format its ends itself.
    for (const std::int64_t number : c.numbers)
      numbers[number] = "n" + std::to_string(number);
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    std::uint64_t count = 0;
    for (const NumberRun& run : NumberRuns(numbers, c.step)) {
      runs.emplace_back(run.first, run.last);
      EXPECT_EQ(run.first_text, "n" + std::to_string(run.first)) << c.what;
      EXPECT_EQ(run.last_text, "n" + std::to_string(run.last)) << c.what;
      count += run.count;
    }
    EXPECT_EQ(runs, c.runs) << c.what;
    // The counts of all runs must add up to the numbers given, so none is lost or counted twice.
    EXPECT_EQ(count, c.numbers.size()) << c.what;
  }
}

// A job of one port whose passed chips hold `numbers`, in a range of `step`; a list's values
// are made up from the positions.
StoredJob NumberedJob(const std::vector<std::int64_t>& numbers, std::int64_t step, bool list) {
  StoredJob job = SomeJob();
  job.serial_step = step;
  job.serial_list = list;
  job.chips.clear();
  for (const std::int64_t number : numbers) {
    // The reference is used only within this pass of the loop, because the next emplace_back may
    // move the chips.
    StoredChip& chip =
        job.chips.emplace_back(Chip("COM1", ChipResult::kPass, number, "2026-12-17T09:01:00.000Z"));
    // Position 7 becomes "00:1A:2B:3C:4D:07"; the texts in a report then differ from the positions
    // that the runs are built on.
    if (list) chip.serial = Format("00:1A:2B:3C:4D:%02X", static_cast<unsigned>(number));
  }
  return job;
}

// Numbers two apart never join in steps of 1, which gives as many separate entries as wanted: from
// 100, 30 of them reach 158.
std::vector<std::int64_t> EveryOther(std::int64_t from, int count) {
  std::vector<std::int64_t> numbers;
  for (int i = 0; i < count; ++i)
    numbers.push_back(from + 2 * i);
  return numbers;
}

TEST(SerialsText, RunsInTheRangesStepAndALongListCut) {
  // A run of two is written as two numbers, and from three on as first and last. A text over
  // most_chars is cut between entries, never within one, and the first entry always stays; 0 means
  // no limit. Of 30 entries 5 fit, in 38 characters with "... (25 more)", where a sixth would make
  // it 43.
  struct Case {
    const char* what;
    std::vector<std::int64_t> numbers;
    std::int64_t step;
    bool list;
    std::size_t most_chars;
    std::string text;
  } const cases[] = {
      {"none", {}, 1, false, kMostSerialsChars, ""},
      {"one", {1042}, 1, false, kMostSerialsChars, "1042"},
      {"two apart", {100, 103}, 1, false, kMostSerialsChars, "100, 103"},
      {"two in a row", {100, 101}, 1, false, kMostSerialsChars, "100, 101"},
      {"a run and one", {100, 101, 102, 105}, 1, false, kMostSerialsChars, "100-102, 105"},
      {"steps of 2", {1, 3, 5, 9}, 2, false, kMostSerialsChars, "1-5, 9"},
      {"a list by position", {1, 2, 3, 7}, 1, true, kMostSerialsChars, "#1-#3, #7"},
      {"a long run stays whole", {100, 101, 102, 103, 104, 105}, 1, false, 5, "100-105"},
      {"too many for the table", EveryOther(100, 30), 1, false, kMostSerialsChars,
       "100, 102, 104, 106, 108, ... (25 more)"},
      {"the first, whatever its length", EveryOther(1000000, 3), 1, false, 10,
       "1000000, ... (2 more)"},
      {"all of them elsewhere", EveryOther(100, 10), 1, false, 0,
       "100, 102, 104, 106, 108, 110, 112, 114, 116, 118"},
  };
  for (const Case& c : cases) {
    // Declared before the reports and kept for the whole pass, since the reports refer to it.
    const std::vector<StoredJob> jobs = {NumberedJob(c.numbers, c.step, c.list)};
    const std::vector<JobReport> reports = Summarise(jobs);
    const std::string text = SerialsText(reports[0].total, jobs[0], c.most_chars);
    EXPECT_EQ(text, c.text) << c.what;
    // Checked for the table's own limit only: with a limit of 5 or 10 the first entry may by
    // itself be longer than allowed.
    if (c.most_chars == kMostSerialsChars) {
      EXPECT_LE(text.size(), kMostSerialsChars) << c.what;
    }
  }
}

TEST(SerialsText, TheColumnSaysTheStepAndGrowsToItsWidestEntry) {
  // A short and a long column in one report, to show that each job's table has its own width.
  const std::vector<StoredJob> jobs = {NumberedJob({1, 3, 5, 9}, 2, false),
                                       NumberedJob(EveryOther(100, 30), 1, false)};
  EXPECT_EQ(SerialsHeading(jobs[0]), "Serials (step 2)");
  EXPECT_EQ(SerialsHeading(jobs[1]), "Serials");
  const std::string table = ReportTable(Summarise(jobs), false);
  EXPECT_NE(table.find("Serials (step 2)  Failures\n"), std::string::npos) << table;
  // The row has no failures, so the line ends right after the numbers, without blanks to fill the
  // column.
  EXPECT_NE(table.find("  100, 102, 104, 106, 108, ... (25 more)\nTotal"), std::string::npos)
      << table;
  // The heading as wide as the widest entry, so that Failures stays in its column.
  const std::size_t widest = std::string("100, 102, 104, 106, 108, ... (25 more)").size();
  // The entry is 38 characters wide and "Serials" takes 7 of them, so 31 blanks fill the heading
  // and one more separates it from Failures.
  EXPECT_NE(table.find("Serials" + std::string(widest - 7, ' ') + " Failures\n"), std::string::npos)
      << table;
}

TEST(ParseSince, MomentsInUtcAndTimesBackFromNow) {
  // A fixed noon instead of the real clock makes the relative cases exact: 90m back is 10:30, and
  // 7d back is noon of the 10th.
  const system_clock::time_point now = sys_days(2026y / December / 17) + hours(12);
  // A date alone means its midnight, and every accepted form becomes the full layout with
  // milliseconds that the jobs' start times have. Refused are a month 13, an hour 24, an hour
  // without minutes, another order of the date, an unknown unit, a unit without a number and an
  // empty text.
  struct Case {
    const char* given;
    std::optional<std::string> since;
  } const cases[] = {
      {"2026-12-17", "2026-12-17T00:00:00.000Z"},
      {"2026-12-17T09:05", "2026-12-17T09:05:00.000Z"},
      {"2026-12-17 09:05:30", "2026-12-17T09:05:30.000Z"},
      {"2026-12-17T09:05:30Z", "2026-12-17T09:05:30.000Z"},
      {"90m", "2026-12-17T10:30:00.000Z"},
      {"12h", "2026-12-17T00:00:00.000Z"},
      {"7d", "2026-12-10T12:00:00.000Z"},
      {"2026-13-01", std::nullopt},
      {"2026-12-17T24:00", std::nullopt},
      {"2026-12-17T09", std::nullopt},
      {"17.12.2026", std::nullopt},
      {"5w", std::nullopt},
      {"h", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseSince(c.given, now), c.since) << c.given;
}

}  // namespace
}  // namespace velmora::cli
