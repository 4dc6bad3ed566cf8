// The report read from a real SQLite file of records, laid out as the stations lay it out and
// filled with plain SQL: the jobs a filter lets through, the void numbers of their ranges, the
// numbers of each port as runs in the range's step, a number that two passed chips hold, and
// how velmora-cli report says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/report_numbers.h"
#include "cli/report_text.h"
#include "files/utf8_path.h"
#include "production/job_report.h"
#include "production/store/record_reader.h"
#include "production/store/record_schema.h"
#include "production/store/sqlite_connection.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace velmora::cli {
namespace {

using testing::ProcessResult;
using testing::RunProcess;

// What the report makes of the file for one filter; the reports point into the rest.
struct Read {
  // Must not change once reports is filled, because each report points to its job in here.
  std::vector<StoredJob> jobs;
  std::vector<RangeNumbers> ranges;
  std::vector<JobReport> reports;
};

// A records file with three ranges, each with a job:
//   'board-a' counts from 100 in steps of 1: job 1 on bench-3, 2026-12-17; 103 and 106 void;
//   'board-b' counts from 1 in steps of 2: job 2 on bench-4, 2026-12-18; 7 void;
//   'macs' is a list of addresses: job 3 on bench-3, 2026-12-19; its 4th value void.
class RecordsFile {
 public:
  // The schema has to be in place before Fill inserts its rows, and Fill runs in the constructor
  // so that each RecordsFile starts with the same three jobs.
  RecordsFile()
      : path_(dir_.path() / "records.db"),
        sql_(Utf8FromPath(path_), SqliteConnection::Mode::kCreate) {
    PrepareRecordSchema(sql_);
    Fill();
  }

  // The same target string serves ParseRecordTarget here and the command's --db option in
  // TheCommandFails.
  [[nodiscard]] std::string Db() const { return "sqlite:" + Utf8FromPath(path_); }

  // A job on `station` that started at `day`T09:00 in `range`.
  std::int64_t Job(const std::string& range, const std::string& station, const std::string& day) {
    // Returns the id the database gave the new row. Fill adds its jobs to an empty file in a fixed
    // order, so they become 1, 2 and 3, and the tests name them by these ids; UsedTwice then gets
    // 4.
    return IntegerOf(SingleValue(
        sql_.Run("INSERT INTO jobs (station, user_name, part, file, image_size, image_sha256, "
                 "image_sum, serial_range, serial_rule, version, started, ended) "
                 "VALUES ($1, 'op', 'KX111', 'fw.hex', 4096, 'ab', 4660, $2, 'u32le at 0x0FF0', "
                 "'1.2.3', $3, $4) RETURNING id",
                 {station, range, day + "T09:00:00.000Z", day + "T10:00:00.000Z"})));
  }

  // A chip of `job` that started at minute `minute` of the job's day (09:mm).
  void Chip(std::int64_t job, const std::string& day, int minute, const std::string& port,
            std::int64_t round, std::int64_t number, const std::string& serial,
            const std::string& result, const std::string& step = "") {
    // The minute is padded to two digits so the time keeps its fixed layout: minute 5 gives
    // "09:05". The chip then runs from second 0 to second 2.5, in agreement with the duration of
    // 2.5 stored in the row.
    const std::string start = day + "T09:" + (minute < 10 ? "0" : "") + std::to_string(minute);
    sql_.Run(
        "INSERT INTO chips (job, port, device, round, serial_number, serial, image_sum, result, "
        "step, error, started, ended, duration_s) "
        "VALUES ($1, $2, '/dev/ttyUSB0', $3, $4, $5, 4660, $6, $7, '', $8, $9, 2.5)",
        {job, port, round, number, serial, result, step, start + ":00.000Z", start + ":02.500Z"});
  }

  void Number(const std::string& range, std::int64_t number, const std::string& state,
              SqlValue holder = {}, SqlValue port = {}, SqlValue round = {}, SqlValue reason = {}) {
    // The holder is the id of a row in sessions, whose host becomes the station shown for a void
    // number. Arguments left out mean that nothing is on record, and the table shows "?" for such
    // a port and "-" for such a round. No serial text is stored here, so a list's value has to
    // come from a chip's row.
    sql_.Run(
        "INSERT INTO serial_numbers (range_name, number, state, holder, port, round, "
        "void_reason) VALUES ($1, $2, $3, $4, $5, $6, $7)",
        {range, number, state, holder, port, round, reason});
  }

  // What report reads, as velmora-cli report reads it: over a connection of its own that
  // only reads.
  [[nodiscard]] std::unique_ptr<Read> ReadFor(const RecordFilter& filter) const {
    std::string error;
    // An EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
    // The early return below then keeps an unusable target from being dereferenced, and the test
    // goes on with an empty Read.
    const std::optional<RecordTarget> target = ParseRecordTarget(Db(), error);
    EXPECT_TRUE(target) << error;
    // Kept on the heap so that the pointers in reports stay good when the result is handed to the
    // test.
    auto read = std::make_unique<Read>();
    if (!target) return read;
    const std::unique_ptr<SqlConnection> connection = ConnectForReading(*target);
    // The order of the three steps matters: the ranges are looked up for the jobs that the filter
    // let through, and the summary is built from both.
    read->jobs = ReadJobs(*connection, filter);
    read->ranges = ReadRangeNumbers(*connection, read->jobs);
    read->reports = Summarise(read->jobs, read->ranges);
    return read;
  }

 private:
  void Fill() {
    // Void numbers refer to these two sessions as their holders, 1 for bench-3 and 2 for bench-4.
    sql_.Run(
        "INSERT INTO sessions (id, host, process, started, machine) VALUES "
        "(1, 'bench-3', 'p1', '2026-12-17T08:00:00.000Z', 'm3'), "
        "(2, 'bench-4', 'p2', '2026-12-17T08:00:00.000Z', 'm4')");
    // next_number lies one step beyond the last number handed out: 107 + 1 is 108 for 'board-a', 9
    // + 2 is 11 for 'board-b', and position 4 + 1 is 5 for 'macs'. Only the list has a checksum;
    // the two counted ranges leave it NULL.
    sql_.Run(
        "INSERT INTO serial_ranges (name, kind, first_number, step, list_sha256, next_number) "
        "VALUES ('board-a', 'number', 100, 1, NULL, 108), ('board-b', 'number', 1, 2, NULL, 11), "
        "('macs', 'list', 1, 1, 'cd', 5)");
    FillBoardA();
    FillBoardB();
    FillMacs();
  }

  // COM1 passes 100 (after a failure that gave it back), 102 and 105; COM2 passes 101 and 104
  // and fails 103 after its last block.
  void FillBoardA() {
    const std::string day = "2026-12-17";
    const std::int64_t job = Job("board-a", "bench-3", day);
    // This chip failed at block 3 and gave 100 back, so the pass in round 2 holds the same number.
    // Two rows with 100 must still count as one use, since only passed chips use a number.
    Chip(job, day, 1, "COM1", 1, 100, "100", "fail", "block 3");
    Chip(job, day, 1, "COM2", 1, 101, "101", "pass");
    Chip(job, day, 2, "COM1", 2, 100, "100", "pass");
    // A failure at "finish" comes after the last block, so the chip may already carry 103; the
    // number turns void instead of going back.
    Chip(job, day, 2, "COM2", 2, 103, "103", "fail", "finish");
    Chip(job, day, 3, "COM1", 3, 102, "102", "pass");
    Chip(job, day, 3, "COM2", 3, 104, "104", "pass");
    Chip(job, day, 4, "COM1", 4, 105, "105", "pass");
    for (const std::int64_t used : {100, 101, 102, 104, 105})
      Number("board-a", used, "used");
    Number("board-a", 103, "void", std::int64_t{1}, "COM2", std::int64_t{2},
           "its chip failed after its last block");
    // Held by session 2, so it is shown with bench-4 although the job itself ran on bench-3. No
    // chip's row has 106, so its place can come from this row alone.
    Number("board-a", 106, "void", std::int64_t{2}, "COM1", std::int64_t{1},
           "its station ended before the chip's record");
    // A free number is neither used nor void and must appear in no expected list.
    Number("board-a", 107, "free");
  }

  // COM1 passes 1, 3 and 5, COM2 passes 9: in steps of 2, 1-5 is one run.
  void FillBoardB() {
    const std::string day = "2026-12-18";
    // Runs on the other station and a day later than job 1, so that a filter by time can tell them
    // apart.
    const std::int64_t job = Job("board-b", "bench-4", day);
    Chip(job, day, 1, "COM1", 1, 1, "1", "pass");
    Chip(job, day, 2, "COM1", 2, 3, "3", "pass");
    Chip(job, day, 3, "COM1", 3, 5, "5", "pass");
    // 9 stays apart from the run 1-5 because 7, the number between them, is void and not used.
    Chip(job, day, 3, "COM2", 3, 9, "9", "pass");
    for (const std::int64_t used : {1, 3, 5, 9})
      Number("board-b", used, "used");
    // Where and when no longer on record.
    Number("board-b", 7, "void", std::int64_t{2}, {}, {},
           "its chip passed but the record was not stored");
  }

  void FillMacs() {
    const std::string day = "2026-12-19";
    // For a list the number is the position, 1 to 4, while the serial holds the address found at
    // that position.
    const std::int64_t job = Job("macs", "bench-3", day);
    Chip(job, day, 1, "COM1", 1, 1, "00:1A:2B:3C:4D:5E", "pass");
    Chip(job, day, 2, "COM1", 2, 2, "00:1A:2B:3C:4D:5F", "pass");
    Chip(job, day, 3, "COM1", 3, 3, "00:1A:2B:3C:4D:60", "pass");
    // The only row that holds the fourth address, as the range keeps just a checksum of its list.
    // Without this failed chip the report could not name the value of void number 4.
    Chip(job, day, 4, "COM1", 4, 4, "00:1A:2B:3C:4D:61", "fail", "finish");
    for (const std::int64_t used : {1, 2, 3})
      Number("macs", used, "used");
    Number("macs", 4, "void", std::int64_t{1}, "COM1", std::int64_t{4},
           "its chip failed after its last block");
  }

  // The order of these members matters: path_ is built from dir_ and sql_ opens path_. On
  // destruction the connection goes first and the directory last.
  velmora::testing::TempDir dir_;
  std::filesystem::path path_;
  SqliteConnection sql_;
};

// Keeps the order in which the jobs were read, so comparing the result checks their order too.
std::vector<std::int64_t> JobIds(const Read& read) {
  std::vector<std::int64_t> ids;
  for (const StoredJob& job : read.jobs)
    ids.push_back(job.id);
  return ids;
}

// "board-a: 103 106" for each range.
std::vector<std::string> RangeVoids(const Read& read) {
  std::vector<std::string> ranges;
  // A range without void numbers would still give its name and a colon, so a range that is wrongly
  // present shows up in the comparison.
  for (const RangeNumbers& range : read.ranges) {
    std::string text = range.name + ":";
    for (const VoidNumber& number : range.voids)
      text += " " + std::to_string(number.number);
    ranges.push_back(text);
  }
  return ranges;
}

TEST(ReportRecords, TheVoidNumbersOfTheRangesOfTheJobsShown) {
  const RecordsFile file;
  struct Case {
    const char* what;
    RecordFilter filter;
    std::vector<std::int64_t> jobs;
    std::vector<std::string> ranges;
  } const cases[] = {
      {"everything", {}, {1, 2, 3}, {"board-a: 103 106", "board-b: 7", "macs: 4"}},
      {"one job's name", {"board-a", std::nullopt}, {1}, {"board-a: 103 106"}},
      // The ranges of the jobs shown, with all their void numbers: a void number has no time.
      {"since a day",
       {std::nullopt, "2026-12-18T00:00:00.000Z"},
       {2, 3},
       {"board-b: 7", "macs: 4"}},
      {"a name and a time", {"macs", "2026-12-17T00:00:00.000Z"}, {3}, {"macs: 4"}},
      {"nothing", {std::nullopt, "2026-12-20T00:00:00.000Z"}, {}, {}},
  };
  // The name must match the job's range and the time is held against the job's start: from
  // 2026-12-18 on, only jobs 2 and 3 remain. A range appears only if one of its jobs does, so the
  // last case gives none at all.
  for (const Case& c : cases) {
    const std::unique_ptr<Read> read = file.ReadFor(c.filter);
    EXPECT_EQ(JobIds(*read), c.jobs) << c.what;
    EXPECT_EQ(RangeVoids(*read), c.ranges) << c.what;
    EXPECT_FALSE(AnyNumberUsedTwice(read->ranges)) << c.what;
  }
}

TEST(ReportRecords, AVoidNumberWithWhereAndWhy) {
  const RecordsFile file;
  const std::unique_ptr<Read> read = file.ReadFor({});
  // Fatal, because the lines below index the ranges 0 to 2.
  ASSERT_EQ(read->ranges.size(), 3u);
  const VoidNumber& failed = read->ranges[0].voids[0];
  EXPECT_EQ(failed.number, 103);
  EXPECT_EQ(failed.serial, "103");
  EXPECT_EQ(failed.station, "bench-3");
  EXPECT_EQ(failed.port, "COM2");
  EXPECT_EQ(failed.round, 2u);
  EXPECT_EQ(failed.reason, "its chip failed after its last block");
  EXPECT_EQ(read->ranges[0].voids[1].station, "bench-4") << "its holder's host, not the job's";
  // Number 7 was stored without port and round. The round is an optional, so that a missing one
  // cannot be taken for round 0.
  const VoidNumber& unplaced = read->ranges[1].voids[0];
  EXPECT_EQ(unplaced.port, "");
  EXPECT_EQ(unplaced.round, std::nullopt);
  // A list's value comes from the chip's row that holds it.
  EXPECT_TRUE(read->ranges[2].list);
  EXPECT_EQ(read->ranges[2].voids[0].serial, "00:1A:2B:3C:4D:61");
}

// The Serials column of every port, and the range sections, as the table prints them.
TEST(ReportRecords, TheTableListsNumbersAsRunsAndTheVoidOnes) {
  const RecordsFile file;
  const std::unique_ptr<Read> read = file.ReadFor({});
  // The job is an index into the reports, not an id: 0 means job 1. Runs are formed anew for the
  // total, so 100 and 102 from COM1 and 101 from COM2 join there as "100-102", although neither
  // port has a run of its own.
  struct Row {
    std::size_t job;
    std::string port;
    std::string serials;
  } const rows[] = {
      {0, "COM1", "100, 102, 105"}, {0, "COM2", "101, 104"}, {0, "Total", "100-102, 104, 105"},
      {1, "COM1", "1-5"},           {1, "COM2", "9"},        {1, "Total", "1-5, 9"},
      {2, "COM1", "#1-#3"},
  };
  for (const Row& row : rows) {
    const JobReport& report = read->reports[row.job];
    // Both branches are lvalues of the same const type, so the reference binds to the report's own
    // entry without a copy.
    const PortReport& port =
        row.port == "Total"
            ? report.total
            : *std::find_if(report.ports.begin(), report.ports.end(),
                            [&](const PortReport& p) { return p.port == row.port; });
    EXPECT_EQ(SerialsText(port, *report.job, kMostSerialsChars), row.serials)
        << "job " << report.job->id << " " << row.port;
  }
  EXPECT_EQ(SerialsHeading(*read->reports[1].job), "Serials (step 2)");

  const std::string table = ReportTable(read->reports, false);
  // Each line is looked up with its line break, so extra text at its end fails the test. The
  // wording follows the count, "2 void numbers" with "them" but "1 void number" with "it", and a
  // list's number shows its position and its value.
  for (const char* line : {
           "Range 'board-a': 2 void numbers (a chip may carry them: never given again)",
           "  Void number  Station  Port  Round  Why",
           "  103          bench-3  COM2      2  its chip failed after its last block",
           "  106          bench-4  COM1      1  its station ended before the chip's record",
           "Range 'board-b': 1 void number (a chip may carry it: never given again)",
           "  7            bench-4  ?         -  its chip passed but the record was not stored",
           "  #4 00:1A:2B:3C:4D:61  bench-3  COM1      4  its chip failed after its last block",
       }) {
    EXPECT_NE(table.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << table;
  }
  // 100 stands in both a failed and a passed chip's row, and that alone must not raise the
  // warning.
  EXPECT_EQ(table.find("WARNING"), std::string::npos) << table;
  EXPECT_EQ(table.find(" \n"), std::string::npos) << "no line ends in blanks";
}

TEST(ReportRecords, TheJsonAndCsvCarryTheSameNumbers) {
  const RecordsFile file;
  const std::unique_ptr<Read> read = file.ReadFor({});
  const nlohmann::json json = nlohmann::json::parse(ReportJson(read->reports, false));
  ASSERT_EQ(json.size(), 3u);
  EXPECT_EQ(json[0]["void_numbers"].size(), 2u);
  // Compared as parsed values, so the order of the keys and the blanks do not matter.
  EXPECT_EQ(json[0]["void_numbers"][1],
            nlohmann::json::parse(R"({"number": 106, "serial": "106", "station": "bench-4",
                "port": "COM1", "round": 1,
                "reason": "its station ended before the chip's record"})"));
  // What the table prints as "?" and "-" is null here, so a script need not know those marks.
  EXPECT_TRUE(json[1]["void_numbers"][0]["port"].is_null());
  EXPECT_TRUE(json[1]["void_numbers"][0]["round"].is_null());
  EXPECT_EQ(json[2]["void_numbers"][0]["serial"], "00:1A:2B:3C:4D:61");
  EXPECT_EQ(json[0]["numbers_used_twice"], nlohmann::json::array());
  EXPECT_EQ(json[1]["serial_step"], 2);
  // The count follows the step: from 1 to 5 in steps of 2 there are 3 numbers, not 5.
  EXPECT_EQ(json[1]["total"]["serial_runs"], nlohmann::json::parse(R"([
                {"first": "1", "last": "5", "first_number": 1, "last_number": 5, "count": 3},
                {"first": "9", "last": "9", "first_number": 9, "last_number": 9, "count": 1}])"));
  EXPECT_EQ(json[2]["total"]["serial_runs"][0]["last"], "00:1A:2B:3C:4D:60");

  const std::string csv = ReportCsv(read->reports, false);
  EXPECT_NE(csv.find(",serials,serial_step,void_numbers,numbers_used_twice\n"), std::string::npos)
      << csv;
  // The total's row: lowest and highest number, the runs, the step, the void numbers, and an empty
  // last field for numbers used twice. Fields with a comma in them are quoted.
  EXPECT_NE(csv.find(",100,105,\"100-102, 104, 105\",1,\"103, 106\",\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",100,105,\"100, 102, 105\",1,,\n"), std::string::npos)
      << "a port's row has no range's numbers\n"
      << csv;
  // A single void number has no comma and therefore no quotes.
  EXPECT_NE(csv.find(",\"1-5, 9\",2,7,\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",#1-#3,1,#4,\n"), std::string::npos) << csv;
}

// A second passed chip with 102 of 'board-a', in a job of another day: whichever day the report
// looks at, the range's records are checked whole.
class UsedTwice : public ::testing::Test {
 protected:
  void SetUp() override {
    // Becomes job 4, three days after job 1 and on the other station, but in the same range.
    const std::int64_t job = file_.Job("board-a", "bench-4", "2026-12-20");
    // The row for 102 in serial_numbers is left alone: it says "used" either way, so the second
    // use can be seen only by comparing the passed chips.
    file_.Chip(job, "2026-12-20", 5, "COM3", 1, 102, "102", "pass");
  }
  // GoogleTest builds a new fixture for each test, so each one works on a file of its own.
  RecordsFile file_;
};

TEST_F(UsedTwice, EveryFormSaysSoLoudly) {
  // The filter lets only job 4 through, yet the first chip with 102 belongs to job 1. The check
  // therefore has to read the range's chips beyond the jobs shown.
  const std::unique_ptr<Read> read = file_.ReadFor({std::nullopt, "2026-12-20T00:00:00.000Z"});
  ASSERT_EQ(JobIds(*read), std::vector<std::int64_t>{4});
  ASSERT_TRUE(AnyNumberUsedTwice(read->ranges));
  ASSERT_EQ(read->ranges[0].used_twice.size(), 1u) << "a failed chip with 100 is no second use";
  const NumberUsedTwice& number = read->ranges[0].used_twice[0];
  EXPECT_EQ(number.number, 102);
  ASSERT_EQ(number.chips.size(), 2u);
  // Job 1 comes first; the printed lines and the message below list the chips in this same order.
  EXPECT_EQ(number.chips[0].job, 1);
  EXPECT_EQ(number.chips[0].port, "COM1");
  EXPECT_EQ(number.chips[1].job, 4);
  EXPECT_EQ(number.chips[1].station, "bench-4");

  const std::string table = ReportTable(read->reports, false);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // warning precedes the first job.
  EXPECT_EQ(table.rfind("WARNING: range 'board-a' has numbers used by more than one passed chip "
                        "(102): see the end of this report.\n\nJob 4 'board-a'",
                        0),
            0u)
      << table;
  for (const char* line : {
           "Range 'board-a': 1 NUMBER USED BY MORE THAN ONE PASSED CHIP: a number must reach one "
           "chip only; find these boards",
           "  102          1  bench-3  COM1       3  2026-12-17 09:03:00",
           "  102          4  bench-4  COM3       1  2026-12-20 09:05:00",
       }) {
    EXPECT_NE(table.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << table;
  }
  const nlohmann::json json = nlohmann::json::parse(ReportJson(read->reports, false));
  EXPECT_EQ(json[0]["numbers_used_twice"][0]["number"], 102);
  EXPECT_EQ(json[0]["numbers_used_twice"][0]["chips"].size(), 2u);
  // Again the total's row: two void numbers in quotes, then the number used twice as its last
  // field.
  EXPECT_NE(ReportCsv(read->reports, false).find(",\"103, 106\",102\n"), std::string::npos);
  EXPECT_EQ(UsedTwiceMessages(read->ranges),
            std::vector<std::string>{
                "number 102 of range 'board-a' went to 2 passed chips (job 1 COM1 round 3, job 4 "
                "COM3 round 1): a number must reach one chip only; find those boards"});
}

// The command fails, for a script to see, and says why on the error output; its report is
// still whole.
TEST_F(UsedTwice, TheCommandFails) {
  for (const char* format : {"table", "csv", "json"}) {
    // Runs the built program itself, so the exit code and the two output streams are checked as a
    // script would meet them.
    const ProcessResult run =
        RunProcess({VELMORA_CLI_PATH, "report", "--db", file_.Db(), "--format", format});
    EXPECT_EQ(run.exit_code, 1) << format << "\n" << run.err;
    EXPECT_NE(run.err.find("velmora-cli report: number 102 of range 'board-a' went to 2 passed "
                           "chips"),
              std::string::npos)
        << format << "\n"
        << run.err;
    // The report still goes to the standard output in full, apart from the message, so it can be
    // parsed even when the command fails.
    EXPECT_NE(run.out.find("bench-4"), std::string::npos) << format << "\n" << run.out;
  }
  // With only 'board-b' chosen, the number used twice in 'board-a' must neither change the exit
  // code nor print anything.
  const ProcessResult other = RunProcess(
      {VELMORA_CLI_PATH, "report", "--db", file_.Db(), "--job", "board-b", "--format", "json"});
  EXPECT_EQ(other.exit_code, 0) << "another range is sound\n" << other.err;
  EXPECT_EQ(other.err, "");
}

}  // namespace
}  // namespace velmora::cli
