// Three stations (velmora-cli produce processes) of four sockets each, one job name, one
// database: five rounds with failures aimed at some chips, one station killed in its third
// round and started again, the kill placed before its chips got their numbers' block, after it,
// or after their finish while their records wait for a lock. Every number read back from a
// programmed chip is its own, no number is on two chips, the numbers run without a gap from the
// job's first but for the void ones (exactly the killed chips' numbers, when they may carry
// them), every chip that ended has its row, and the report agrees with the chips.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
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

constexpr int kStations = 3;
constexpr int kSockets = 4;
constexpr int kRounds = 5;
constexpr std::uint32_t kSerialAt = 0x07F0;  // block 15 of 32, blank in the image
constexpr std::uint32_t kNumbersBlock = kSerialAt / 128;
constexpr std::int64_t kFirst = 1000;
constexpr int kKilled = 1;  // the station killed in its third round

enum class Kind { kSqlite, kPostgres };

// Where in its third round the killed station dies.
enum class Kill {
  kBeforeTheNumber,  // its chips have their numbers reserved, not written
  kAfterTheNumber,   // its chips have taken the block that holds their number
  kAfterTheFinish,   // its chips passed; their records wait for another program's lock
};

struct Param {
  Kind kind;
  Kill kill;
};

// Every run of every chip of a fixture, as the chips ended them.
class RunCollector {
 public:
  explicit RunCollector(std::vector<std::unique_ptr<sim::Simulator>>& chips) {
    for (auto& chip : chips) {
      threads_.emplace_back([this, &chip](std::stop_token stop) {
        while (!stop.stop_requested()) {
          if (std::optional<sim::RunReport> run = chip->WaitForRunEnd(50ms)) {
            const std::lock_guard lock(mutex_);
            runs_.push_back(std::move(*run));
          }
        }
      });
    }
  }
  std::vector<sim::RunReport> Stop() {
    threads_.clear();
    return runs_;
  }
  // How many of the chips' runs numbered `number` have finished.
  std::size_t Finished(std::uint32_t number) {
    const std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(runs_.begin(), runs_.end(), [&](const sim::RunReport& run) {
          return run.number == number && run.end == sim::RunEnd::kFinished;
        }));
  }

 private:
  std::mutex mutex_;
  std::vector<sim::RunReport> runs_;
  std::vector<std::jthread> threads_;
};

std::int64_t NumberIn(const std::vector<std::uint8_t>& image) {
  if (image.size() < kSerialAt + 4) return -1;
  std::int64_t number = 0;
  for (int i = 3; i >= 0; --i)
    number = number * 256 + image[kSerialAt + static_cast<std::uint32_t>(i)];
  return number;
}

sim::SimOptions Failing(std::uint32_t run, void (*fault)(sim::FaultPlan&)) {
  sim::SimOptions options;
  sim::RunFaults aimed{run, {}};
  fault(aimed.faults);
  options.run_faults.push_back(aimed);
  return options;
}

class StationsTest : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    if (GetParam().kind == Kind::kPostgres) {
      std::string error;
      server_ = support::PostgresServer::Start(error);
      ASSERT_TRUE(server_) << error;
      ASSERT_TRUE(server_->CreateDatabase("records", error)) << error;
      db_ = server_->ConnectionString("records");
    } else {
      db_ = "sqlite:" + (dir_.path() / "records.db").string();
    }
    image_ = support::TestImage(4096);
    std::fill_n(image_.begin() + kSerialAt, 4, 0xFF);
    // Failures in the first rounds only: each failed chip's number goes to a later chip.
    const std::vector<std::vector<sim::SimOptions>> chips = {
        {{}, Failing(2, [](sim::FaultPlan& p) { p.erase_bad_status = true; }), {}, {}},
        {{}, {}, Failing(1, [](sim::FaultPlan& p) { p.block_bad_status = 2; }), {}},
        {Failing(3, [](sim::FaultPlan& p) { p.block_bad_status = 7; }),
         {},
         {},
         Failing(1, [](sim::FaultPlan& p) { p.block_bad_status = 5; })},
    };
    for (int s = 0; s < kStations; ++s) {
      const std::filesystem::path folder = Folder(s);
      std::filesystem::create_directories(folder);
      TempDir::WriteTo(folder / "image.bin", image_);
      fixtures_[s].Start(folder, chips[s]);
    }
  }

  std::filesystem::path Folder(int station) const {
    return dir_.path() / ("station" + std::to_string(station + 1));
  }

  std::unique_ptr<BackgroundProcess> StartStation(int station, int rounds) {
    std::vector<std::string> args{VELMORA_CLI_PATH, "produce", "--part", "KX111"};
    for (int socket = 1; socket <= kSockets; ++socket)
      args.insert(args.end(), {"--port", "COM" + std::to_string(socket)});
    args.insert(args.end(),
                {"--rounds", std::to_string(rounds), "--next", "auto=0", "--detect-seconds", "2",
                 "--db", db_, "--job", "board-a", "--serial-at", "0x07F0", "--serial-format",
                 "u32le", "--serial-start", std::to_string(kFirst), "image.bin"});
    return std::make_unique<BackgroundProcess>(args, Folder(station));
  }

  // Waits until every chip of `station` is in its `run`-th run with `blocks` blocks written.
  bool WaitForRun(int station, std::uint32_t run, std::uint32_t blocks) {
    for (int tries = 0; tries < 3000; ++tries) {
      bool all = true;
      for (const auto& chip : fixtures_[station].Chips()) {
        const sim::RunReport now = chip->CurrentRun();
        all = all && now.number == run && now.blocks_written >= blocks;
      }
      if (all) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  std::vector<std::unique_ptr<RunCollector>> collectors_;

  std::vector<SqlRow> Query(const std::string& statement) const {
    if (GetParam().kind == Kind::kPostgres) return PostgresConnection(db_).Run(statement);
    return SqliteConnection(db_.substr(7), SqliteConnection::Mode::kReadOnly).Run(statement);
  }

  std::unique_ptr<SqlConnection> Writer() const {
    if (GetParam().kind == Kind::kPostgres) return std::make_unique<PostgresConnection>(db_);
    return std::make_unique<SqliteConnection>(db_.substr(7), SqliteConnection::Mode::kCreate);
  }

  // Waits until every chip of `station` has finished its `run`-th run.
  bool WaitForFinish(int station, std::uint32_t run) {
    for (int tries = 0; tries < 3000; ++tries) {
      if (collectors_[station]->Finished(run) == kSockets) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Kills `station` in its third round at the moment the case names; another program holds the
  // records' write lock meanwhile, when the kill comes after the finish.
  void KillInThirdRound(BackgroundProcess& station) {
    std::unique_ptr<SqlConnection> holder;
    switch (GetParam().kill) {
      case Kill::kBeforeTheNumber:
        ASSERT_TRUE(WaitForRun(kKilled, 3, 2));
        break;
      case Kill::kAfterTheNumber:
        ASSERT_TRUE(WaitForRun(kKilled, 3, kNumbersBlock + 4));
        break;
      case Kill::kAfterTheFinish:
        ASSERT_TRUE(WaitForRun(kKilled, 3, kNumbersBlock + 4));
        holder = Writer();
        holder->Begin(SqlConnection::Durability::kFlushed);
        if (GetParam().kind == Kind::kPostgres)
          holder->Run("LOCK TABLE chips IN ACCESS EXCLUSIVE MODE");
        ASSERT_TRUE(WaitForFinish(kKilled, 3));
        break;
    }
    station.Signal(SIGKILL);
    EXPECT_TRUE(station.Wait(10s).killed);
  }

  TempDir dir_;
  std::unique_ptr<support::PostgresServer> server_;
  std::string db_;
  std::vector<std::uint8_t> image_;
  ChipFixture fixtures_[kStations];
};

TEST_P(StationsTest, NumbersAreNeverGivenTwiceAndPassedOnesHaveNoGaps) {
  for (ChipFixture& fixture : fixtures_)
    collectors_.push_back(std::make_unique<RunCollector>(fixture.Chips()));

  // 1. Three stations at once; one is killed in the middle of its third round, then started
  // again for the rounds it had left.
  std::vector<std::unique_ptr<BackgroundProcess>> stations;
  for (int s = 0; s < kStations; ++s)
    stations.push_back(StartStation(s, kRounds));
  KillInThirdRound(*stations[kKilled]);
  for (const auto& chip : fixtures_[kKilled].Chips())
    ASSERT_TRUE(chip->WaitUntilHostAway(5s));
  stations[kKilled] = StartStation(kKilled, kRounds - 3);
  std::map<int, ProcessResult> ended;
  for (int s = 0; s < kStations; ++s) {
    ended[s] = stations[s]->Wait(120s);
    EXPECT_NE(ended[s].exit_code, -1) << "station " << s + 1 << " did not end";
    // The restarted station's chips all passed; the others had a failure each.
    EXPECT_EQ(ended[s].exit_code, s == kKilled ? 0 : 1) << ended[s].err;
  }

  // 2. The numbers in the chips that were programmed to their end: each its own.
  std::multiset<std::int64_t> programmed;
  for (auto& collector : collectors_) {
    for (const sim::RunReport& run : collector->Stop()) {
      if (run.end == sim::RunEnd::kFinished) programmed.insert(NumberIn(run.image));
    }
  }
  EXPECT_EQ(std::set<std::int64_t>(programmed.begin(), programmed.end()).size(), programmed.size())
      << "a number went into two chips";

  // 3. The passed chips' numbers are programmed ones; the numbers run from the first without
  // a gap but for the void ones, which are exactly the killed chips' numbers when those chips
  // took their number's block.
  std::vector<std::int64_t> passed;
  for (const SqlRow& row :
       Query("SELECT serial_number FROM chips WHERE result = 'pass' ORDER BY serial_number"))
    passed.push_back(IntegerOf(row[0]));
  ASSERT_FALSE(passed.empty());
  for (const std::int64_t number : passed)
    EXPECT_EQ(programmed.count(number), 1u) << number;
  std::map<std::string, std::vector<std::int64_t>> by_state;
  for (const SqlRow& row : Query("SELECT state, number FROM serial_numbers ORDER BY number"))
    by_state[*row[0]].push_back(IntegerOf(row[1]));
  EXPECT_EQ(by_state["used"], passed);
  EXPECT_TRUE(by_state["reserved"].empty() && by_state["written"].empty())
      << "a number still held after every station ended";
  // A chip of the killed round quicker than the others may have been recorded before the kill
  // (its job's last round is its third, the restarted job's its second).
  const std::int64_t killed_recorded =
      IntegerOf(SingleValue(Query("SELECT COUNT(*) FROM chips WHERE round = 3 AND job IN "
                                  "(SELECT job FROM chips GROUP BY job HAVING MAX(round) = 3)")));
  const std::size_t voids = GetParam().kill == Kill::kBeforeTheNumber
                                ? 0
                                : kSockets - static_cast<std::size_t>(killed_recorded);
  EXPECT_EQ(by_state["void"].size(), voids);
  std::vector<std::int64_t> all;
  for (const auto& [state, numbers] : by_state)
    all.insert(all.end(), numbers.begin(), numbers.end());
  std::sort(all.begin(), all.end());
  for (std::size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(all[i], kFirst + static_cast<std::int64_t>(i));

  // 4. A row for every chip that ended: five rounds of four, less the killed round's chips
  // that had none.
  const std::int64_t ended_chips = kStations * kRounds * kSockets - kSockets + killed_recorded;
  const std::vector<SqlRow> rows = Query(
      "SELECT j.station, COUNT(*) FROM chips c JOIN jobs j ON j.id = c.job GROUP BY j.station");
  ASSERT_EQ(rows.size(), 1u) << "the stations share the host's name";
  EXPECT_EQ(IntegerOf(rows[0][1]), ended_chips);
  for (const std::int64_t number : by_state["void"]) {
    EXPECT_TRUE(
        Query("SELECT 1 FROM chips WHERE serial_number = " + std::to_string(number)).empty())
        << "void " << number << " has a row";
  }

  // 5. The report counts the same chips and the same numbers.
  const ProcessResult report = RunProcess(
      {VELMORA_CLI_PATH, "report", "--db", db_, "--job", "board-a", "--chips", "--format", "json"});
  ASSERT_EQ(report.exit_code, 0) << report.err;
  const nlohmann::json jobs = nlohmann::json::parse(report.out);
  std::size_t reported_voids = 0;
  for (const nlohmann::json& job : jobs)
    reported_voids = std::max(reported_voids, job["void_numbers"].size());
  EXPECT_EQ(reported_voids, voids);
  EXPECT_EQ(jobs.size(), 4u) << "three stations, one started twice";
  std::vector<std::int64_t> reported;
  int chips = 0;
  for (const nlohmann::json& job : jobs) {
    chips += job["total"]["chips"].get<int>();
    for (const nlohmann::json& chip : job["chips"]) {
      if (chip["result"] == "pass")
        reported.push_back(std::stoll(chip["serial"].get<std::string>()));
    }
  }
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(reported, passed);
  EXPECT_EQ(chips, ended_chips);
}

std::string CaseName(const ::testing::TestParamInfo<Param>& info) {
  static constexpr std::string_view kKills[] = {"BeforeTheNumber", "AfterTheNumber",
                                                "AfterTheFinish"};
  return std::string(info.param.kind == Kind::kSqlite ? "SQLite" : "PostgreSQL") +
         std::string(kKills[static_cast<int>(info.param.kill)]);
}

INSTANTIATE_TEST_SUITE_P(Kills, StationsTest,
                         ::testing::Values(Param{Kind::kSqlite, Kill::kBeforeTheNumber},
                                           Param{Kind::kSqlite, Kill::kAfterTheNumber},
                                           Param{Kind::kSqlite, Kill::kAfterTheFinish},
                                           Param{Kind::kPostgres, Kill::kBeforeTheNumber},
                                           Param{Kind::kPostgres, Kill::kAfterTheNumber},
                                           Param{Kind::kPostgres, Kill::kAfterTheFinish}),
                         CaseName);

}  // namespace
}  // namespace velmora::testing
