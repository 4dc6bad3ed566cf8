// Records and serial numbers in both databases: the rows a job and its chips leave, the
// layout's version, and the rules of the numbers (lowest given back first, passed numbers
// without gaps, none given twice, a dead station's numbers back, a range that outlives its job).
#include "production/store/sql_record_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <thread>

#include "production/test_database.h"

namespace velmora {
namespace {

using Outcome = SerialLedger::Outcome;

// One database of either kind, made for one test case, and stores over it.
class Database : public testing::TestDatabase {
 public:
  using TestDatabase::TestDatabase;

  [[nodiscard]] RecordTarget Target() const { return {Kind(), Location(), Location()}; }
  [[nodiscard]] std::unique_ptr<SqlRecordStore> Open() const {
    std::string error;
    std::unique_ptr<SqlRecordStore> store = SqlRecordStore::Open(Target(), error);
    EXPECT_TRUE(store) << error;
    return store;
  }
};

JobIdentity SomeJob() {
  JobIdentity job;
  job.station = "bench-3";
  job.user = "op";
  job.part = "KX111";
  job.file = "/home/op/fw.hex";
  job.image_size = 300;
  job.image_sha256 = std::string(64, 'a');
  job.image_sum = 0x1A2B;
  job.version = "1.2.3";
  return job;
}

SerialRule Counting(const std::string& name, std::optional<std::uint64_t> start,
                    std::optional<std::uint64_t> end = std::nullopt, std::uint64_t step = 1) {
  SerialRule rule;
  rule.name = name;
  rule.address = 0x7FF0;
  rule.format = SerialFormat{SerialEncoding::kU32Le, 0};
  rule.start = start;
  rule.step = step;
  rule.end = end;
  return rule;
}

// A chip's record; `number`, when given, was reserved for it and (`written`) sent to it.
ChipRecord Chip(std::optional<std::uint64_t> number, ChipResult result, std::string port = "COM1",
                bool written = true) {
  ChipRecord chip;
  chip.port = std::move(port);
  chip.device = "/dev/ttyUSB0";
  chip.round = 1;
  chip.result = result;
  chip.reserved_number = number;
  if (number && written) {
    chip.serial_number = number;
    chip.serial = std::to_string(*number);
  }
  chip.duration_s = 1.25;
  return chip;
}

// A store with its job begun under `rule`.
std::unique_ptr<SqlRecordStore> Station(const Database& db, const SerialRule& rule) {
  std::unique_ptr<SqlRecordStore> store = db.Open();
  if (!store) return nullptr;
  std::string error;
  EXPECT_EQ(store->OpenRange(rule, error), Outcome::kOk) << error;
  EXPECT_TRUE(store->BeginJob(SomeJob(), error)) << error;
  return store;
}

std::uint64_t Reserved(SqlRecordStore& store) {
  std::uint64_t number = 0;
  std::string error;
  EXPECT_EQ(store.Reserve("COM1", 1, number, error), Outcome::kOk) << error;
  return number;
}

void Written(SqlRecordStore& store, std::uint64_t number) {
  std::string error;
  EXPECT_TRUE(store.MarkWritten(number, error)) << error;
}

// The chip of `number` got its number's block, then ended as `result`.
void Record(SqlRecordStore& store, std::uint64_t number, ChipResult result) {
  Written(store, number);
  std::string error;
  EXPECT_TRUE(store.RecordChip(Chip(number, result), error)) << error;
}

// The state of `number` in the range, and why when void.
std::pair<std::string, std::string> StateOf(const Database& db, std::uint64_t number) {
  const std::vector<SqlRow> rows =
      db.Connect()->Run("SELECT state, void_reason FROM serial_numbers WHERE number = $1",
                        {static_cast<std::int64_t>(number)});
  if (rows.empty()) return {"none", ""};
  return {rows[0][0].value_or("NULL"), rows[0][1].value_or("")};
}

std::vector<std::int64_t> PassedNumbers(const Database& db) {
  std::vector<std::int64_t> numbers;
  for (const SqlRow& row : db.Connect()->Run(
           "SELECT serial_number FROM chips WHERE result = 'pass' ORDER BY serial_number"))
    numbers.push_back(IntegerOf(row[0]));
  return numbers;
}

// Runs `steps` in another process, with a station of its own on the range of Counting("board-a",
// 1), which then dies without a word (no destructor runs: its connection just ends). True when
// the steps succeeded.
bool InAStationThatDies(const Database& db,
                        const std::function<bool(SqlRecordStore&, std::string&)>& steps) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    std::string error;
    std::unique_ptr<SqlRecordStore> store = SqlRecordStore::Open(db.Target(), error);
    const bool done = store && store->OpenRange(Counting("board-a", 1), error) == Outcome::kOk &&
                      steps(*store, error);
    std::fflush(nullptr);
    _exit(done ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SqlRecordStoreTest : public ::testing::TestWithParam<RecordTarget::Kind> {
 protected:
  Database db_{GetParam()};
};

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
  EXPECT_NE(error.find("newer Velmora (layout 99; this one knows up to 2)"), std::string::npos)
      << error;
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

TEST_P(SqlRecordStoreTest, ADeadStationsNumbersGoBackAtTheNextReservation) {
  ASSERT_TRUE(Station(db_, Counting("board-a", 1)));
  // Another process reserves two numbers and dies without a word.
  ASSERT_TRUE(InAStationThatDies(db_, [](SqlRecordStore& store, std::string& error) {
    std::uint64_t number = 0;
    return store.Reserve("COM1", 1, number, error) == Outcome::kOk &&
           store.Reserve("COM2", 1, number, error) == Outcome::kOk;
  }));
  const std::unique_ptr<SqlRecordStore> store = Station(db_, Counting("board-a", 1));
  ASSERT_TRUE(store);
  // PostgreSQL notices the closed connection a moment later: the lock goes with the session.
  std::uint64_t number = Reserved(*store);
  for (int wait = 0; number != 1 && wait < 50; ++wait) {
    Record(*store, number, ChipResult::kFail);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    number = Reserved(*store);
  }
  EXPECT_EQ(number, 1u);
  EXPECT_EQ(Reserved(*store), 2u);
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

// A station that dies holding a number its chip may carry: the number is never given again.
TEST_P(SqlRecordStoreTest, ADeadStationsWrittenNumbersGoVoid) {
  ASSERT_TRUE(Station(db_, Counting("board-a", 1)));
  ASSERT_TRUE(InAStationThatDies(db_, [](SqlRecordStore& store, std::string& error) {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    return store.Reserve("COM1", 1, first, error) == Outcome::kOk &&
           store.Reserve("COM2", 1, second, error) == Outcome::kOk &&
           store.MarkWritten(second, error);
  }));
  const std::unique_ptr<SqlRecordStore> store = Station(db_, Counting("board-a", 1));
  ASSERT_TRUE(store);
  std::set<std::uint64_t> given;
  for (int chip = 0; chip < 4; ++chip) {
    const std::uint64_t number = Reserved(*store);
    given.insert(number);
    Record(*store, number, ChipResult::kPass);
  }
  EXPECT_EQ(given.count(2), 0u) << "number 2 may be in the dead station's chip";
  EXPECT_EQ(StateOf(db_, 2),
            std::make_pair(std::string("void"),
                           std::string("its station ended before the chip's record")));
}

// The moment that matters: the chip took its number and finished, and the station is killed
// while its record waits for another program's write lock. The next chip gets another number.
TEST_P(SqlRecordStoreTest, AStationKilledWhileItsRecordWaitsLeavesItsNumberVoid) {
  ASSERT_TRUE(Station(db_, Counting("board-a", 7000)));
  int to_parent[2];
  int to_child[2];
  ASSERT_EQ(pipe(to_parent), 0);
  ASSERT_EQ(pipe(to_child), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    std::unique_ptr<SqlRecordStore> store = Station(db_, Counting("board-a", 7000));
    std::uint64_t number = 0;
    if (!store || store->Reserve("COM1", 1, number, error) != Outcome::kOk ||
        !store->MarkWritten(number, error))
      _exit(1);
    char byte = 0;
    if (write(to_parent[1], &byte, 1) != 1 || read(to_child[0], &byte, 1) != 1) _exit(1);
    (void)store->RecordChip(Chip(number, ChipResult::kPass), error);  // waits for the lock
    _exit(2);
  }
  char byte = 0;
  ASSERT_EQ(read(to_parent[0], &byte, 1), 1);
  // Another program takes the write lock; the station, told to go on, records its pass.
  const std::unique_ptr<SqlConnection> holder = db_.Connect();
  holder->Begin(SqlConnection::Durability::kFlushed);
  if (GetParam() == RecordTarget::Kind::kPostgres)
    holder->Run("LOCK TABLE chips IN ACCESS EXCLUSIVE MODE");
  ASSERT_EQ(write(to_child[1], &byte, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the record did not wait for the lock";
  holder->Rollback();
  for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]})
    close(fd);

  const std::unique_ptr<SqlRecordStore> next = Station(db_, Counting("board-a", 7000));
  ASSERT_TRUE(next);
  std::uint64_t number = Reserved(*next);
  // PostgreSQL notices the killed station's connection a moment later.
  for (int wait = 0; StateOf(db_, 7000).first == "written" && wait < 50; ++wait) {
    Record(*next, number, ChipResult::kFail);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    number = Reserved(*next);
  }
  EXPECT_NE(number, 7000u);
  // A record that the station had sent before it died waits on the server for the lock and is
  // committed once it is released (it is one statement there): the chip then has its row and
  // its number is used. Otherwise the number is void and has no row. Never free.
  const bool recorded =
      !db_.Connect()->Run("SELECT 1 FROM chips WHERE serial_number = 7000").empty();
  if (GetParam() == RecordTarget::Kind::kSqlite) {
    EXPECT_FALSE(recorded);
  }
  EXPECT_EQ(StateOf(db_, 7000).first, recorded ? "used" : "void");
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

#ifdef VELMORA_WITH_POSTGRESQL

// A connection the server ends (a restart, a network cut) ends the store: a quiet new one would
// not hold the lock that stands for the station's reserved numbers.
TEST(PostgresRecordStore, ALostConnectionIsNotQuietlyMadeAgain) {
  const Database db(RecordTarget::Kind::kPostgres);
  const std::unique_ptr<SqlRecordStore> store = Station(db, Counting("board-a", 1));
  ASSERT_TRUE(store);
  Record(*store, Reserved(*store), ChipResult::kPass);
  db.Connect()->Run(
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
      "WHERE datname = 'records' AND pid <> pg_backend_pid()");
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
                         "ORDER BY a.backend_start"))
    pids.push_back(row[0].value_or(""));
  return pids;
}

void Terminate(const Database& db, const std::string& pid) {
  db.Connect()->Run("SELECT pg_terminate_backend($1::int)", {pid});
}

// A station's sockets at once share its connections to a server, and open more: its numbers
// stay its own while any of them lives, and go back only once the last has gone.
TEST(PostgresRecordStore, AStationsNumbersStayWhileAnyOfItsConnectionsLives) {
  const Database db(RecordTarget::Kind::kPostgres);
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

#endif  // VELMORA_WITH_POSTGRESQL

INSTANTIATE_TEST_SUITE_P(Databases, SqlRecordStoreTest,
                         ::testing::ValuesIn(testing::BuiltInKinds()),
                         [](const auto& info) { return testing::KindName(info.param); });

}  // namespace
}  // namespace velmora
