// Records and serial numbers in both databases: the rows a job and its chips leave, the
// layout's version, and the rules of the numbers (lowest given back first, passed numbers
// without gaps, none given twice, a range that outlives its job). A dead station's numbers:
// sql_record_store_fork_test.cpp (POSIX), windows_dead_station_test.cpp (Windows).
#include "production/store/sql_record_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "production/sql_record_store_fixture.h"
#include "production/store/record_reader.h"

namespace velmora {
namespace {

using Outcome = SerialLedger::Outcome;
using testing::Chip;
using testing::Counting;
using testing::Database;
using testing::PassedNumbers;
using testing::Record;
using testing::Reserved;
using testing::SomeJob;
using testing::SqlRecordStoreTest;
using testing::StateOf;
using testing::Station;
using testing::Written;

TEST_P(SqlRecordStoreTest, AJobAndItsChipsLeaveTheirRows) {
  const std::unique_ptr<SqlRecordStore> store = Station(db_, Counting("board-a", 1000));
  ASSERT_TRUE(store);
  ChipRecord chip = Chip(Reserved(*store), ChipResult::kFail, "COM2");
  chip.step = "block 17";
  chip.errors = {"Erase error !", "Program error, please try again !"};
  chip.image_sum = 0x4242;
  std::string error;
  ASSERT_TRUE(store->RecordChip(chip, error)) << error;
  store->EndJob();

  const std::unique_ptr<SqlConnection> reader = db_.Connect();
  const std::vector<SqlRow> jobs = reader->Run(
      "SELECT station, user_name, part, file, image_size, image_sha256, image_sum, "
      "serial_range, serial_rule, version, ended IS NOT NULL FROM jobs");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0][0], "bench-3");
  EXPECT_EQ(jobs[0][1], "op");
  EXPECT_EQ(jobs[0][4], "300");
  EXPECT_EQ(jobs[0][6], std::to_string(0x1A2B));
  EXPECT_EQ(jobs[0][7], "board-a");
  EXPECT_EQ(jobs[0][8], "u32le at 0x7FF0, step 1");
  EXPECT_NE(jobs[0][10], "0");
  const std::vector<SqlRow> chips = reader->Run(
      "SELECT port, device, round, serial_number, serial, image_sum, result, step, error, "
      "duration_s FROM chips");
  ASSERT_EQ(chips.size(), 1u);
  EXPECT_EQ(chips[0][0], "COM2");
  EXPECT_EQ(chips[0][3], "1000");
  EXPECT_EQ(chips[0][5], std::to_string(0x4242));
  EXPECT_EQ(chips[0][6], "fail");
  EXPECT_EQ(chips[0][7], "block 17");
  EXPECT_EQ(chips[0][8], "Erase error ! / Program error, please try again !");
  EXPECT_EQ(std::stod(*chips[0][9]), 1.25);
}

TEST_P(SqlRecordStoreTest, AChipWithoutANumberHasNone) {
  const std::unique_ptr<SqlRecordStore> store = db_.Open();
  ASSERT_TRUE(store);
  std::string error;
  ASSERT_TRUE(store->BeginJob(SomeJob(), error)) << error;
  ASSERT_TRUE(store->RecordChip(Chip(std::nullopt, ChipResult::kPass), error)) << error;
  const std::vector<SqlRow> chips = db_.Connect()->Run("SELECT serial_number, serial FROM chips");
  ASSERT_EQ(chips.size(), 1u);
  EXPECT_FALSE(chips[0][0]);
  EXPECT_FALSE(chips[0][1]);
}

TEST_P(SqlRecordStoreTest, ALayoutFromANewerProgramIsRefused) {
  ASSERT_TRUE(db_.Open());
  db_.Connect()->Run("UPDATE schema_version SET version = 99");
  std::string error;
  EXPECT_FALSE(SqlRecordStore::Open(db_.Target(), error));
  EXPECT_NE(error.find("newer Velmora (layout 99; this one knows up to 3)"), std::string::npos)
      << error;
}

// A job run from a job file keeps the file's name and SHA-256 in its row; one without keeps
// NULL there, which reads back as "".
TEST_P(SqlRecordStoreTest, AJobKeepsTheJobFileItWasRunFrom) {
  JobIdentity from_file = SomeJob();
  from_file.job_file = "/srv/jobs/board-a rev B.vjob";
  from_file.job_file_sha256 = std::string(64, 'c');
  for (const JobIdentity& job : {from_file, SomeJob()}) {
    const std::unique_ptr<SqlRecordStore> store = db_.Open();
    ASSERT_TRUE(store);
    std::string error;
    ASSERT_TRUE(store->BeginJob(job, error)) << error;
    ASSERT_TRUE(store->RecordChip(Chip(std::nullopt, ChipResult::kPass), error)) << error;
    store->EndJob();
  }
  const std::unique_ptr<SqlConnection> reader = db_.Connect();
  const std::vector<SqlRow> rows =
      reader->Run("SELECT job_file, job_file_sha256 FROM jobs ORDER BY id");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], from_file.job_file);
  EXPECT_EQ(rows[0][1], from_file.job_file_sha256);
  EXPECT_FALSE(rows[1][0]) << "NULL for a job without a job file";
  EXPECT_FALSE(rows[1][1]);
  const std::vector<StoredJob> jobs = ReadJobs(*reader, {});
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].job_file, from_file.job_file);
  EXPECT_EQ(jobs[0].job_file_sha256, from_file.job_file_sha256);
  EXPECT_EQ(jobs[1].job_file, "");
  EXPECT_EQ(jobs[1].job_file_sha256, "");
}

// Records laid out by the version before job files (layout 2) gain the two columns when a
// station first opens them; the jobs already there read as run without a job file.
TEST_P(SqlRecordStoreTest, RecordsOfTheLayoutBeforeJobFilesAreUpgraded) {
  std::string error;
  {
    const std::unique_ptr<SqlRecordStore> store = db_.Open();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->BeginJob(SomeJob(), error)) << error;
    ASSERT_TRUE(store->RecordChip(Chip(std::nullopt, ChipResult::kPass), error)) << error;
    store->EndJob();
  }
  {
    // What layout 2 left: the jobs table without the job file's columns.
    const std::unique_ptr<SqlConnection> older = db_.Connect();
    older->Run("ALTER TABLE jobs DROP COLUMN job_file");
    older->Run("ALTER TABLE jobs DROP COLUMN job_file_sha256");
    older->Run("UPDATE schema_version SET version = 2");
  }
  JobIdentity from_file = SomeJob();
  from_file.job_file = "board-a.vjob";
  from_file.job_file_sha256 = std::string(64, 'd');
  {
    const std::unique_ptr<SqlRecordStore> store = db_.Open();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->BeginJob(from_file, error)) << error;
    ASSERT_TRUE(store->RecordChip(Chip(std::nullopt, ChipResult::kPass), error)) << error;
    store->EndJob();
  }
  const std::unique_ptr<SqlConnection> reader = db_.Connect();
  EXPECT_EQ(SingleValue(reader->Run("SELECT version FROM schema_version")), "3");
  const std::vector<StoredJob> jobs = ReadJobs(*reader, {});
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].job_file, "");
  EXPECT_EQ(jobs[0].job_file_sha256, "");
  EXPECT_EQ(jobs[0].chips.size(), 1u);
  EXPECT_EQ(jobs[1].job_file, "board-a.vjob");
  EXPECT_EQ(jobs[1].job_file_sha256, from_file.job_file_sha256);
}

TEST_P(SqlRecordStoreTest, AFailedChipsNumberGoesToTheNextChipSoPassedNumbersHaveNoGaps) {
  const std::unique_ptr<SqlRecordStore> store = Station(db_, Counting("board-a", 1000));
  ASSERT_TRUE(store);
  // Three chips at once: the middle one fails, then the next chip gets its number.
  const std::uint64_t first = Reserved(*store);
  const std::uint64_t second = Reserved(*store);
  const std::uint64_t third = Reserved(*store);
  EXPECT_EQ(std::vector<std::uint64_t>({first, second, third}),
            std::vector<std::uint64_t>({1000, 1001, 1002}));
  Record(*store, first, ChipResult::kPass);
  Record(*store, second, ChipResult::kFail);
  Record(*store, third, ChipResult::kPass);
  EXPECT_EQ(Reserved(*store), 1001u);
  Record(*store, 1001, ChipResult::kNoChip);
  EXPECT_EQ(Reserved(*store), 1001u);
  Record(*store, 1001, ChipResult::kAborted);
  EXPECT_EQ(Reserved(*store), 1001u);
  Record(*store, 1001, ChipResult::kPass);
  EXPECT_EQ(Reserved(*store), 1003u);
  EXPECT_EQ(PassedNumbers(db_), std::vector<std::int64_t>({1000, 1001, 1002}));
}

TEST_P(SqlRecordStoreTest, ALaterJobOfTheSameNameGoesOnFromTheLowestNumberNotUsed) {
  {
    const std::unique_ptr<SqlRecordStore> store = Station(db_, Counting("board-a", 1, 100, 2));
    ASSERT_TRUE(store);
    Record(*store, Reserved(*store), ChipResult::kPass);  // 1
    Record(*store, Reserved(*store), ChipResult::kPass);  // 3
    Record(*store, Reserved(*store), ChipResult::kFail);  // 5, given back
    store->EndJob();
  }
  const std::unique_ptr<SqlRecordStore> later =
      Station(db_, Counting("board-a", std::nullopt, 100, 2));
  ASSERT_TRUE(later);
  EXPECT_EQ(Reserved(*later), 5u);
  EXPECT_EQ(Reserved(*later), 7u);
}

TEST_P(SqlRecordStoreTest, ARuleThatDoesNotMatchItsRangeIsRefused) {
  ASSERT_TRUE(Station(db_, Counting("board-a", 1000, std::nullopt, 1)));
  SerialRule list;
  list.name = "board-a";
  list.list = {{0x00, 0x1A}};
  list.list_sha256 = "ab";
  struct Case {
    const char* what;
    SerialRule rule;
    const char* says;
  } const cases[] = {
      {"a new name without a start", Counting("board-b", std::nullopt), "is new"},
      {"another start", Counting("board-a", 2000), "began at 1000"},
      {"another step", Counting("board-a", std::nullopt, std::nullopt, 2), "steps of 1"},
      {"a list for a counted range", list, "counts its numbers"},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<SqlRecordStore> store = db_.Open();
    ASSERT_TRUE(store);
    std::string error;
    EXPECT_EQ(store->OpenRange(c.rule, error), Outcome::kRefused) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
  // The same start again is no change.
  std::string error;
  EXPECT_EQ(db_.Open()->OpenRange(Counting("board-a", 1000), error), Outcome::kOk) << error;
}

TEST_P(SqlRecordStoreTest, AListRangeKeepsItsOwnList) {
  SerialRule rule;
  rule.name = "macs";
  rule.list = {{1}, {2}, {3}};
  rule.list_sha256 = "first";
  ASSERT_TRUE(Station(db_, rule));
  rule.list_sha256 = "second";
  std::string error;
  EXPECT_EQ(db_.Open()->OpenRange(rule, error), Outcome::kRefused);
  EXPECT_NE(error.find("another list"), std::string::npos) << error;
}

TEST_P(SqlRecordStoreTest, TheEndOfTheRangeUsesItUp) {
  const std::unique_ptr<SqlRecordStore> store = Station(db_, Counting("board-a", 10, 11));
  ASSERT_TRUE(store);
  std::string error;
  EXPECT_EQ(Reserved(*store), 10u);
  EXPECT_EQ(Reserved(*store), 11u);
  std::uint64_t number = 0;
  EXPECT_EQ(store->Reserve("COM1", 1, number, error), Outcome::kUsedUp);
  Record(*store, 10, ChipResult::kPass);
  Record(*store, 11, ChipResult::kFail);
  EXPECT_EQ(store->AnyLeft(error), Outcome::kOk) << "11 was given back";
  EXPECT_EQ(Reserved(*store), 11u);
  Record(*store, 11, ChipResult::kPass);
  EXPECT_EQ(store->AnyLeft(error), Outcome::kUsedUp);
}

TEST_P(SqlRecordStoreTest, ALiveStationKeepsItsNumbersFromAnother) {
  const std::unique_ptr<SqlRecordStore> first = Station(db_, Counting("board-a", 1));
  const std::unique_ptr<SqlRecordStore> second = Station(db_, Counting("board-a", 1));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(Reserved(*first), 1u);
  EXPECT_EQ(Reserved(*second), 2u);
  Record(*second, 2, ChipResult::kFail);
  EXPECT_EQ(Reserved(*first), 2u);
}

TEST_P(SqlRecordStoreTest, StationsAtOnceNeverShareANumber) {
  constexpr int kStations = 3;
  constexpr int kSockets = 4;
  constexpr int kChips = 15;  // per socket
  std::vector<std::unique_ptr<SqlRecordStore>> stations;
  for (int s = 0; s < kStations; ++s)
    stations.push_back(Station(db_, Counting("board-a", 500)));
  std::vector<std::jthread> sockets;
  for (int s = 0; s < kStations; ++s) {
    for (int socket = 0; socket < kSockets; ++socket) {
      sockets.emplace_back([&, s, socket] {
        for (int chip = 0; chip < kChips; ++chip) {
          const std::uint64_t number = Reserved(*stations[s]);
          Record(*stations[s], number,
                 (chip + socket) % 4 == 0 ? ChipResult::kFail : ChipResult::kPass);
        }
      });
    }
  }
  sockets.clear();
  // Each number went to one passed chip or was given back (the last failures' numbers wait for
  // the next chip), none is still held, and together they run from the start without a gap.
  const std::vector<std::int64_t> passed = PassedNumbers(db_);
  std::multiset<std::int64_t> numbers(passed.begin(), passed.end());
  for (const SqlRow& row :
       db_.Connect()->Run("SELECT number FROM serial_numbers WHERE state = 'free'"))
    numbers.insert(IntegerOf(row[0]));
  EXPECT_TRUE(
      db_.Connect()->Run("SELECT number FROM serial_numbers WHERE state = 'reserved'").empty());
  EXPECT_GE(passed.size(), std::size_t{kStations * kSockets * kChips * 3 / 4});
  std::int64_t expected = 500;
  for (const std::int64_t number : numbers)
    EXPECT_EQ(number, expected++);
}

TEST_P(SqlRecordStoreTest, AChipsRecordDecidesItsNumbersFate) {
  const std::unique_ptr<SqlRecordStore> store = Station(db_, Counting("board-a", 1));
  ASSERT_TRUE(store);
  struct Case {
    const char* what;
    ChipResult result;
    const char* step;
    bool written;
    const char* state;
  } const cases[] = {
      {"a pass", ChipResult::kPass, "", true, "used"},
      {"a failure after the number's block", ChipResult::kFail, "block 9", true, "free"},
      {"a failure before it", ChipResult::kFail, "erase", false, "free"},
      {"an abort", ChipResult::kAborted, "block 2", true, "free"},
      // The chip took every block: it may run with its number.
      {"a failure in the finish", ChipResult::kFail, "finish", true, "void"},
  };
  for (const Case& c : cases) {
    const std::uint64_t number = Reserved(*store);
    if (c.written) Written(*store, number);
    ChipRecord chip = Chip(number, c.result, "COM1", c.written);
    chip.step = c.step;
    std::string error;
    ASSERT_TRUE(store->RecordChip(chip, error)) << c.what << ": " << error;
    EXPECT_EQ(StateOf(db_, number).first, c.state) << c.what;
  }
  // A row names a number only when its chip got it.
  const std::vector<SqlRow> rows =
      db_.Connect()->Run("SELECT step, serial_number FROM chips WHERE step = 'erase'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0][1]);
}

TEST_P(SqlRecordStoreTest, APassWithoutItsRecordLeavesItsNumberVoid) {
  const std::unique_ptr<SqlRecordStore> store = Station(db_, Counting("board-a", 1));
  ASSERT_TRUE(store);
  const std::uint64_t number = Reserved(*store);
  Written(*store, number);
  store->VoidUnrecorded(number);
  EXPECT_EQ(StateOf(db_, number),
            std::make_pair(std::string("void"),
                           std::string("its chip passed but the record was not stored")));
  EXPECT_NE(Reserved(*store), number);
  // Only a number this station wrote: one merely reserved never reached a chip.
  std::string error;
  EXPECT_FALSE(store->MarkWritten(number, error));
  EXPECT_NE(error.find("no longer reserved"), std::string::npos) << error;
}

TEST_P(SqlRecordStoreTest, AJobsEndGivesUpWhatItsStationStillHolds) {
  const std::unique_ptr<SqlRecordStore> store = Station(db_, Counting("board-a", 1));
  ASSERT_TRUE(store);
  const std::uint64_t reserved = Reserved(*store);
  const std::uint64_t written = Reserved(*store);
  Written(*store, written);
  store->EndJob();
  EXPECT_EQ(StateOf(db_, reserved).first, "free");
  EXPECT_EQ(StateOf(db_, written).first, "void");
}

TEST_P(SqlRecordStoreTest, ARangeKeepsItsFormatAddressAndEnd) {
  ASSERT_TRUE(Station(db_, Counting("board-a", 1000, 1999)));
  SerialRule other = Counting("board-a", std::nullopt, 1999);
  other.format = SerialFormat{SerialEncoding::kU16Be, 0};
  std::string error;
  EXPECT_EQ(db_.Open()->OpenRange(other, error), Outcome::kRefused);
  EXPECT_NE(error.find("as u32le, not u16be"), std::string::npos) << error;
  EXPECT_EQ(db_.Open()->OpenRange(Counting("board-a", std::nullopt), error), Outcome::kRefused);
  EXPECT_NE(error.find("ends at 1999"), std::string::npos) << error;
  EXPECT_EQ(db_.Open()->OpenRange(Counting("board-a", std::nullopt, 1999), error), Outcome::kOk)
      << error;
}

#if defined(VELMORA_WITH_POSTGRESQL) || defined(VELMORA_WITH_ODBC)

// The cases of a PostgreSQL server, through each client this build has (libpq, ODBC).
class ServerRecordStoreTest : public ::testing::TestWithParam<RecordTarget::Kind> {};

// A connection the server ends (a restart, a network cut) ends the store: a quiet new one would
// not hold the lock that stands for the station's reserved numbers.
TEST_P(ServerRecordStoreTest, ALostConnectionIsNotQuietlyMadeAgain) {
  const Database db(GetParam());
  const std::unique_ptr<SqlRecordStore> store = Station(db, Counting("board-a", 1));
  ASSERT_TRUE(store);
  Record(*store, Reserved(*store), ChipResult::kPass);
  db.Connect()->Run(
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
      "WHERE datname = current_database() AND pid <> pg_backend_pid()");
  // Between two rounds (no transaction open; asked again, as after the next round), then at
  // the next chip's start.
  std::string error;
  EXPECT_EQ(store->AnyLeft(error), Outcome::kFailed);
  EXPECT_EQ(store->AnyLeft(error), Outcome::kFailed);
  std::uint64_t number = 0;
  EXPECT_EQ(store->Reserve("COM1", 2, number, error), Outcome::kFailed);
  EXPECT_FALSE(error.empty());
}

// The server processes that hold a station's session (its connections), oldest first.
std::vector<std::string> SessionBackends(const Database& db) {
  std::vector<std::string> pids;
  for (const SqlRow& row :
       db.Connect()->Run("SELECT l.pid FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                         "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 "
                         "AND a.datname = current_database() ORDER BY a.backend_start"))
    pids.push_back(row[0].value_or(""));
  return pids;
}

void Terminate(const Database& db, const std::string& pid) {
  db.Connect()->Run("SELECT pg_terminate_backend($1::int)", {pid});
}

// A station's sockets at once share its connections to a server, and open more: its numbers
// stay its own while any of them lives, and go back only once the last has gone.
TEST_P(ServerRecordStoreTest, AStationsNumbersStayWhileAnyOfItsConnectionsLives) {
  const Database db(GetParam());
  const std::unique_ptr<SqlRecordStore> station = Station(db, Counting("board-a", 1));
  ASSERT_TRUE(station);
  for (int tries = 0; tries < 100 && SessionBackends(db).size() < 2; ++tries) {
    std::vector<std::jthread> sockets;
    for (int socket = 0; socket < 4; ++socket)
      sockets.emplace_back([&] { Record(*station, Reserved(*station), ChipResult::kFail); });
  }
  std::vector<std::string> backends = SessionBackends(db);
  ASSERT_GE(backends.size(), 2u) << "sockets at once opened no second connection";
  const std::uint64_t held = Reserved(*station);

  const std::unique_ptr<SqlRecordStore> other = Station(db, Counting("board-a", 1));
  ASSERT_TRUE(other);
  Terminate(db, backends.front());  // the connection the station began on
  for (int wait = 0; wait < 15; ++wait) {
    EXPECT_NE(Reserved(*other), held);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(StateOf(db, held).first, "reserved");

  for (std::size_t i = 1; i < backends.size(); ++i)
    Terminate(db, backends[i]);
  std::uint64_t number = Reserved(*other);
  for (int wait = 0; number != held && wait < 50; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    number = Reserved(*other);
  }
  EXPECT_EQ(number, held) << "given back once the station's last connection went";
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerRecordStoreTest,
                         ::testing::ValuesIn(testing::ServerKinds()),
                         [](const auto& info) { return testing::KindName(info.param); });

#endif  // VELMORA_WITH_POSTGRESQL || VELMORA_WITH_ODBC

INSTANTIATE_TEST_SUITE_P(Databases, SqlRecordStoreTest,
                         ::testing::ValuesIn(testing::BuiltInKinds()),
                         [](const auto& info) { return testing::KindName(info.param); });

}  // namespace
}  // namespace velmora
