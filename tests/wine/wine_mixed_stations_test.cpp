// One job, a Windows station and a Linux station numbering chips at once on one PostgreSQL
// server: velmora-cli.exe under Wine reaches it through ODBC (Wine's odbc32, unixODBC and
// PostgreSQL's driver), the Linux velmora-cli through libpq. Whatever order their reservations
// come in, no number reaches two chips, and the only gaps are the void numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "child_process.h"
#include "program_run.h"
#include "support/postgres_server.h"
#include "support/run_process.h"
#include "support/test_image.h"
#include "windows_programs.h"
#include "wine_fixture.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kNumberAt = 0x3F0;
constexpr int kRounds = 8;
constexpr std::uint32_t kFirstNumber = 1000;

std::uint32_t NumberIn(const Bytes& image) {
  std::uint32_t number = 0;
  for (int i = 3; i >= 0; --i)
    number = number << 8 | image.at(kNumberAt + static_cast<std::size_t>(i));
  return number;
}

// The value of `key` in libpq's key=value connection string.
std::string Value(const std::string& conninfo, const std::string& key) {
  const std::size_t at = conninfo.find(key + "=");
  if (at == std::string::npos) return {};
  const std::size_t from = at + key.size() + 1;
  return conninfo.substr(from, conninfo.find(' ', from) - from);
}

// The same database as an ODBC connection string for PostgreSQL's driver: the server's folder
// (its Unix socket) stands as the host.
std::string OdbcString(const std::string& conninfo) {
  return "Driver={PostgreSQL Unicode};Server=" + Value(conninfo, "host") +
         ";Port=" + Value(conninfo, "port") + ";Uid=" + Value(conninfo, "user") +
         ";Database=" + Value(conninfo, "dbname");
}

// The job's arguments after the program's name: `rounds` rounds of numbers from 1000.
std::vector<std::string> ProduceArgs(const std::string& db) {
  return {"produce",
          "--part",
          "KX102",
          "--port",
          "COM1",
          "--rounds",
          std::to_string(kRounds),
          "--next",
          "auto=0",
          "--job",
          "mixed",
          "--serial-at",
          "0x3F0",
          "--serial-format",
          "u32le",
          "--serial-start",
          std::to_string(kFirstNumber),
          "--db",
          db,
          "code.bin"};
}

// Every chip of a run fails after its number's block once: its number is given again.
sim::SimOptions FailingOnce(std::uint32_t run) {
  sim::SimOptions options;
  sim::RunFaults aimed{run, {}};
  aimed.faults.block_bad_status = 12;
  options.run_faults.push_back(aimed);
  return options;
}

class WineMixedStations : public WineTest {
 protected:
  void SetUp() override {
    PrepareWine(kCliProgram);
    if (IsSkipped() || HasFatalFailure()) return;
    std::string error;
    server_ = support::PostgresServer::Start(error);
    ASSERT_TRUE(server_) << error;
    ASSERT_TRUE(server_->CreateDatabase("records", error)) << error;
    Bytes image = support::TestImage(2048);
    std::fill_n(image.begin() + kNumberAt, 4, 0xFF);
    TempDir::WriteTo(work_ / "code.bin", image);
    std::filesystem::create_directories(linux_);
    TempDir::WriteTo(linux_ / "code.bin", image);
  }

  // The numbers of the passed runs of `chip`, run after run, until `count` runs have ended.
  static std::vector<std::uint32_t> PassedNumbers(sim::Simulator& chip, int count) {
    std::vector<std::uint32_t> numbers;
    for (int run = 0; run < count; ++run) {
      const std::optional<sim::RunReport> report = chip.WaitForRunEnd(30s);
      EXPECT_TRUE(report) << "run " << run + 1;
      if (!report) break;
      if (report->end == sim::RunEnd::kFinished) numbers.push_back(NumberIn(report->image));
    }
    return numbers;
  }

  std::unique_ptr<support::PostgresServer> server_;
  const std::filesystem::path linux_ = dir_.path() / "linux";  // the Linux station's folder
  std::unique_ptr<sim::Simulator> linux_chip_;
};

TEST_F(WineMixedStations, NumberChipsOfOneJobAtOnceWithoutANumberTwiceOrAGap) {
  StartChip(FailingOnce(3));
  sim::SimOptions linux_options = FailingOnce(5);
  linux_options.link = linux_ / "ports" / "COM1";
  linux_chip_ = std::make_unique<sim::Simulator>(linux_options);
  std::string error;
  ASSERT_TRUE(linux_chip_->Start(error)) << error;

  const std::string conninfo = server_->ConnectionString("records");
  std::vector<std::string> windows_command = ProduceArgs("odbc:" + OdbcString(conninfo));
  windows_command.insert(windows_command.begin(), program_.string());
  ChildProcess windows_station;
  ASSERT_TRUE(wine_->Launch(windows_station, windows_command, work_, error)) << error;
  std::vector<std::string> linux_command = ProduceArgs(conninfo);
  linux_command.insert(linux_command.begin(), VELMORA_CLI_PATH);
  const ProcessResult linux_station = RunProcess(linux_command, linux_);
  int windows_exit = -1;
  ASSERT_TRUE(windows_station.WaitForExit(120s, windows_exit));
  EXPECT_EQ(linux_station.exit_code, 1) << linux_station.out << linux_station.err;
  EXPECT_EQ(windows_exit, 1);  // each station had one failed chip

  std::vector<std::uint32_t> numbers = PassedNumbers(*chip_, kRounds);
  const std::vector<std::uint32_t> linux_numbers = PassedNumbers(*linux_chip_, kRounds);
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kRounds - 1));
  EXPECT_EQ(linux_numbers.size(), static_cast<std::size_t>(kRounds - 1));
  numbers.insert(numbers.end(), linux_numbers.begin(), linux_numbers.end());
  const std::set<std::uint32_t> distinct(numbers.begin(), numbers.end());
  EXPECT_EQ(distinct.size(), numbers.size()) << "a number reached two chips";

  // The passed chips' numbers and the void ones make one unbroken run from the first number.
  const ProcessResult report = RunProcess(
      {VELMORA_CLI_PATH, "report", "--db", conninfo, "--job", "mixed", "--format", "json"});
  ASSERT_EQ(report.exit_code, 0) << report.err;
  std::set<std::uint32_t> all = distinct;
  for (const nlohmann::json& job : nlohmann::json::parse(report.out))
    for (const nlohmann::json& number : job.at("void_numbers"))
      EXPECT_TRUE(all.insert(number.at("number").get<std::uint32_t>()).second);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(*all.begin(), kFirstNumber);
  EXPECT_EQ(*all.rbegin(), kFirstNumber + all.size() - 1) << "a gap in the numbers";
}

}  // namespace
}  // namespace velmora::testing
