// The moments that break "no number twice" when a station fails, caused exactly: a velmora-cli
// produce station whose chip has taken its number's block and finished while the station's
// record waits for another program's write lock is killed; one whose PostgreSQL connection is
// ended between the number's block and the finish. The next chip of the job gets another
// number, the first is void (never given again) and the report lists it.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "chip_fixture.h"
#include "production/store/postgres_connection.h"
#include "production/store/sqlite_connection.h"
#include "support/background_process.h"
#include "support/postgres_server.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "support/test_image.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kSerialAt = 0x0400;  // block 8 of the image's 32
constexpr std::int64_t kFirst = 7000;

enum class Kind { kSqlite, kPostgres };

class CrashWindowTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    if (GetParam() == Kind::kPostgres) {
      std::string error;
      server_ = support::PostgresServer::Start(error);
      ASSERT_TRUE(server_) << error;
      ASSERT_TRUE(server_->CreateDatabase("records", error)) << error;
      db_ = server_->ConnectionString("records");
    } else {
      db_ = "sqlite:" + (dir_.path() / "records.db").string();
    }
    std::vector<std::uint8_t> image = support::TestImage(4096);
    std::fill_n(image.begin() + kSerialAt, 4, 0xFF);  // the number's field is blank
    dir_.Write("image.bin", image);
    fixture_.Start(dir_.path(), {{}});
  }

  std::vector<std::string> Station() const {
    return {VELMORA_CLI_PATH,
            "produce",
            "--part",
            "KX111",
            "--port",
            "COM1",
            "--rounds",
            "1",
            "--db",
            db_,
            "--job",
            "board-a",
            "--serial-at",
            "0x0400",
            "--serial-format",
            "u32le",
            "--serial-start",
            std::to_string(kFirst),
            "image.bin"};
  }

  sim::Simulator& Chip() { return *fixture_.Chips()[0]; }

  // Waits until the chip has taken more blocks than the number's.
  bool PastTheNumbersBlock() {
    for (int tries = 0; tries < 2000; ++tries) {
      if (Chip().CurrentRun().blocks_written > kSerialAt / 128 + 1) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  std::unique_ptr<SqlConnection> Connect() const {
    if (GetParam() == Kind::kPostgres) return std::make_unique<PostgresConnection>(db_);
    return std::make_unique<SqliteConnection>(db_.substr(7), SqliteConnection::Mode::kCreate);
  }

  // Another program's connection holding the records' write lock until it goes.
  std::unique_ptr<SqlConnection> HoldWriteLock() const {
    std::unique_ptr<SqlConnection> holder = Connect();
    holder->Begin(SqlConnection::Durability::kFlushed);
    if (GetParam() == Kind::kPostgres) holder->Run("LOCK TABLE chips IN ACCESS EXCLUSIVE MODE");
    return holder;
  }

  // PostgreSQL ends a killed station's session a moment after its connection closes.
  void WaitUntilNoOtherSession() {
    if (GetParam() != Kind::kPostgres) return;
    for (int tries = 0; tries < 500; ++tries) {
      if (Connect()
              ->Run("SELECT 1 FROM pg_stat_activity WHERE datname = 'records' AND "
                    "pid <> pg_backend_pid()")
              .empty())
        return;
      std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << "the killed station's session did not end";
  }

  // The number the chip's latest finished run holds.
  std::int64_t NumberInChip() {
    const std::optional<sim::RunReport> run = Chip().WaitForRunEnd(10s);
    if (!run || run->end != sim::RunEnd::kFinished || run->image.size() < kSerialAt + 4) return -1;
    std::int64_t number = 0;
    for (int i = 3; i >= 0; --i)
      number = number * 256 + run->image[kSerialAt + static_cast<std::uint32_t>(i)];
    return number;
  }

  // The next station of the job programs the next chip: it must get another number, the first
  // must be in `first_state`, and the report must list it when it is void.
  void NextChipGetsAnotherNumber(const std::string& first_state = "void") {
    const ProcessResult next = RunProcess(Station(), dir_.path());
    EXPECT_EQ(next.exit_code, 0) << next.err;
    EXPECT_EQ(NumberInChip(), kFirst + 1);
    const std::vector<SqlRow> state =
        Connect()->Run("SELECT state, void_reason FROM serial_numbers WHERE number = 7000");
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0][0], first_state);
    if (first_state != "void") return;
    const ProcessResult report =
        RunProcess({VELMORA_CLI_PATH, "report", "--db", db_, "--job", "board-a"}, dir_.path());
    EXPECT_NE(report.out.find("7000"), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("void"), std::string::npos) << report.out;
  }

  TempDir dir_;
  std::unique_ptr<support::PostgresServer> server_;
  std::string db_;
  ChipFixture fixture_;
};

TEST_P(CrashWindowTest, AStationKilledWhileItsRecordWaitsForALock) {
  BackgroundProcess station(Station(), dir_.path());
  ASSERT_TRUE(PastTheNumbersBlock());
  // Another program holds the write lock while the chip finishes: the record waits.
  std::unique_ptr<SqlConnection> holder = HoldWriteLock();
  EXPECT_EQ(NumberInChip(), kFirst);
  station.Signal(SIGKILL);
  EXPECT_TRUE(station.Wait(10s).killed);
  holder.reset();  // rolled back, and its session gone
  ASSERT_TRUE(Chip().WaitUntilHostAway(5s));
  WaitUntilNoOtherSession();
  // The record waited in the station (SQLite) and died with it; or it waited on the server
  // (PostgreSQL, one statement there) and was committed once the lock went: the chip then has
  // its row and its number is used.
  const bool recorded = !Connect()->Run("SELECT 1 FROM chips").empty();
  if (GetParam() == Kind::kSqlite) {
    EXPECT_FALSE(recorded) << "the record was not to be stored";
  }
  NextChipGetsAnotherNumber(recorded ? "used" : "void");
}

// Ctrl-C while a record waits for another program's lock ends the wait (up to 30 s) at once:
// the chip passed but is not recorded, and its number is never given again.
TEST_P(CrashWindowTest, CtrlCEndsAWaitForALock) {
  BackgroundProcess station(Station(), dir_.path());
  ASSERT_TRUE(PastTheNumbersBlock());
  std::unique_ptr<SqlConnection> holder = HoldWriteLock();
  EXPECT_EQ(NumberInChip(), kFirst);
  const auto interrupted = std::chrono::steady_clock::now();
  station.Signal(SIGINT);
  const ProcessResult ended = station.Wait(30s);
  EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 3s) << "the wait did not end";
  EXPECT_NE(ended.exit_code, 0) << ended.err;
  EXPECT_NE(ended.out.find("passed, NOT recorded"), std::string::npos) << ended.out;
  // The number stays out of use: void now, or written by a station that has ended, which the
  // next reservation makes void.
  holder.reset();
  WaitUntilNoOtherSession();
  NextChipGetsAnotherNumber();
}

INSTANTIATE_TEST_SUITE_P(Databases, CrashWindowTest,
                         ::testing::Values(Kind::kSqlite, Kind::kPostgres), [](const auto& info) {
                           return info.param == Kind::kSqlite ? "SQLite" : "PostgreSQL";
                         });

// A connection lost between the number's block and the finish: the chip passed, its record
// cannot be stored, so the station says so and ends with 1, and the number is never given again.
class PostgresCrashWindowTest : public CrashWindowTest {};

TEST_P(PostgresCrashWindowTest, AConnectionEndedBetweenTheNumbersBlockAndTheFinish) {
  BackgroundProcess station(Station(), dir_.path());
  ASSERT_TRUE(PastTheNumbersBlock());
  Connect()->Run(
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = 'records' AND "
      "pid <> pg_backend_pid()");
  EXPECT_EQ(NumberInChip(), kFirst);
  const ProcessResult ended = station.Wait(30s);
  EXPECT_EQ(ended.exit_code, 1) << ended.err;
  EXPECT_NE(ended.out.find("passed, NOT recorded"), std::string::npos) << ended.out;
  WaitUntilNoOtherSession();
  NextChipGetsAnotherNumber();
}

// The server stopped while the round runs, after the chip took its number's block, and started
// again: the chip passed, its record was lost with the server, and the number is never given
// again.
TEST_P(PostgresCrashWindowTest, AServerStoppedAndStartedMidRound) {
  BackgroundProcess station(Station(), dir_.path());
  ASSERT_TRUE(PastTheNumbersBlock());
  server_->Stop();
  EXPECT_EQ(NumberInChip(), kFirst);
  const ProcessResult ended = station.Wait(60s);
  EXPECT_EQ(ended.exit_code, 1) << ended.err;
  EXPECT_NE(ended.out.find("passed, NOT recorded"), std::string::npos) << ended.out;
  std::string error;
  ASSERT_TRUE(server_->StartAgain(error)) << error;
  NextChipGetsAnotherNumber();
}

INSTANTIATE_TEST_SUITE_P(Databases, PostgresCrashWindowTest, ::testing::Values(Kind::kPostgres),
                         [](const auto&) { return "PostgreSQL"; });

}  // namespace
}  // namespace velmora::testing
