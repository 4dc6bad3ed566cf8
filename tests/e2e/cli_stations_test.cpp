// Three stations (velmora-cli produce processes) of four sockets each, one job name, one
// database: five rounds with failures aimed at some chips, one station killed in the middle
// of a round and started again. Every number read back from a programmed chip is its own, the
// passed chips' numbers run without a gap from the job's first, every chip that ended has its
// row, and the report agrees with the chips.
#include <gtest/gtest.h>
#include <signal.h>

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
constexpr std::uint32_t kSerialAt = 0x07F0;  // beyond the 1 KiB image: the image grows to it
constexpr std::int64_t kFirst = 1000;
constexpr int kKilled = 1;  // the station killed in its third round

enum class Kind { kSqlite, kPostgres };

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

class StationsTest : public ::testing::TestWithParam<Kind> {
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
    image_ = support::TestImage(1024);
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

  std::vector<SqlRow> Query(const std::string& statement) const {
    if (GetParam() == Kind::kPostgres) return PostgresConnection(db_).Run(statement);
    return SqliteConnection(db_.substr(7), SqliteConnection::Mode::kReadOnly).Run(statement);
  }

  TempDir dir_;
  std::unique_ptr<support::PostgresServer> server_;
  std::string db_;
  std::vector<std::uint8_t> image_;
  ChipFixture fixtures_[kStations];
};

TEST_P(StationsTest, NumbersAreNeverGivenTwiceAndPassedOnesHaveNoGaps) {
  std::vector<std::unique_ptr<RunCollector>> collectors;
  for (ChipFixture& fixture : fixtures_)
    collectors.push_back(std::make_unique<RunCollector>(fixture.Chips()));

  // 1. Three stations at once; one is killed in the middle of its third round, then started
  // again for the rounds it had left.
  std::vector<std::unique_ptr<BackgroundProcess>> stations;
  for (int s = 0; s < kStations; ++s)
    stations.push_back(StartStation(s, kRounds));
  ASSERT_TRUE(WaitForRun(kKilled, 3, 2));
  stations[kKilled]->Signal(SIGKILL);
  const ProcessResult killed = stations[kKilled]->Wait(10s);
  EXPECT_TRUE(killed.killed);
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
  for (auto& collector : collectors) {
    for (const sim::RunReport& run : collector->Stop()) {
      if (run.end == sim::RunEnd::kFinished) programmed.insert(NumberIn(run.image));
    }
  }
  EXPECT_EQ(std::set<std::int64_t>(programmed.begin(), programmed.end()).size(), programmed.size())
      << "a number went into two chips";

  // 3. The passed chips' numbers: the programmed ones, and from the first without a gap.
  std::vector<std::int64_t> passed;
  for (const SqlRow& row :
       Query("SELECT serial_number FROM chips WHERE result = 'pass' ORDER BY serial_number"))
    passed.push_back(IntegerOf(row[0]));
  ASSERT_FALSE(passed.empty());
  for (std::size_t i = 0; i < passed.size(); ++i)
    EXPECT_EQ(passed[i], kFirst + static_cast<std::int64_t>(i));
  for (const std::int64_t number : passed)
    EXPECT_EQ(programmed.count(number), 1u) << number;
  for (const SqlRow& row : Query("SELECT number, state FROM serial_numbers WHERE state <> 'used'"))
    ADD_FAILURE() << "number " << *row[0] << " is " << *row[1] << ", not used by a later chip";

  // 4. A row for every chip that ended: five rounds of four, less the killed round's chips.
  const std::vector<SqlRow> rows = Query(
      "SELECT j.station, COUNT(*) FROM chips c JOIN jobs j ON j.id = c.job GROUP BY j.station");
  ASSERT_EQ(rows.size(), 1u) << "the stations share the host's name";
  EXPECT_EQ(IntegerOf(rows[0][1]), kStations * kRounds * kSockets - kSockets);

  // 5. The report counts the same chips and the same numbers.
  const ProcessResult report = RunProcess(
      {VELMORA_CLI_PATH, "report", "--db", db_, "--job", "board-a", "--chips", "--format", "json"});
  ASSERT_EQ(report.exit_code, 0) << report.err;
  const nlohmann::json jobs = nlohmann::json::parse(report.out);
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
  EXPECT_EQ(chips, kStations * kRounds * kSockets - kSockets);
}

INSTANTIATE_TEST_SUITE_P(Databases, StationsTest, ::testing::Values(Kind::kSqlite, Kind::kPostgres),
                         [](const auto& info) {
                           return info.param == Kind::kSqlite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace
}  // namespace velmora::testing
