// velmora-cli produce as a technician runs it: a fixture of simulated chips pinned as COM1,
// COM2, ... in the folder it starts in, the other numbers pointing nowhere, rounds driven by
// lines on standard input, a record per chip in the database and a JSON Lines file beside it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "chip_fixture.h"
#include "production/store/sqlite_connection.h"
#include "sim/simulator.h"
#include "support/background_process.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "support/test_image.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kLog = "records.jsonl";

class CliProduceTest : public ::testing::Test {
 protected:
  // Chips behind COM1..COMn, each with its own faults; every other number leads nowhere.
  void StartFixture(std::vector<sim::SimOptions> chips) {
    fixture_.Start(dir_.path(), std::move(chips));
  }

  std::vector<std::string> ProduceArgs(std::vector<std::string> options) const {
    std::vector<std::string> args{VELMORA_CLI_PATH, "produce", "--part", "KX111"};
    for (std::size_t i = 1; i <= chips_.size(); ++i) {
      args.push_back("--port");
      args.push_back("COM" + std::to_string(i));
    }
    // The records read back here are the JSON Lines beside the database, unless a case names
    // its own file.
    if (std::find(options.begin(), options.end(), "--log") == options.end())
      args.insert(args.end(), {"--log", kLog});
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("image.bin");
    return args;
  }

  // Runs the job with `input` as its standard input.
  ProcessResult Produce(std::vector<std::string> options, const std::string& input = "") {
    dir_.Write("input.txt", input);
    std::string command = "exec";
    for (const std::string& arg : ProduceArgs(std::move(options)))
      command += " '" + arg + "'";
    return RunProcess({"/bin/sh", "-c", command + " < input.txt"}, dir_.path());
  }

  std::unique_ptr<BackgroundProcess> StartProduce(std::vector<std::string> options) {
    return std::make_unique<BackgroundProcess>(ProduceArgs(std::move(options)), dir_.path());
  }

  // The records, a line each.
  std::vector<json> Records(const std::string& name = kLog) const {
    std::ifstream in(dir_.path() / name);
    std::vector<json> records;
    for (std::string line; std::getline(in, line);)
      records.push_back(json::parse(line));
    return records;
  }

  // Waits until every chip has taken `blocks` blocks of the run in progress.
  bool WaitForBlocks(std::uint32_t blocks) const {
    for (int tries = 0; tries < 1000; ++tries) {
      bool all = true;
      for (const auto& chip : chips_)
        all = all && chip->CurrentRun().blocks_written >= blocks;
      if (all) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  TempDir dir_;
  ChipFixture fixture_;
  std::vector<std::unique_ptr<sim::Simulator>>& chips_ = fixture_.Chips();
};

sim::SimOptions FailingRun(std::uint32_t run, void (*fault)(sim::FaultPlan&)) {
  sim::SimOptions options;
  sim::RunFaults aimed{run, {}};
  fault(aimed.faults);
  options.run_faults.push_back(aimed);
  return options;
}

TEST_F(CliProduceTest, RoundsFromLinesOnInputLeaveARecordPerChip) {
  // COM2 refuses the erase in round 2; COM3's socket is empty in round 3.
  StartFixture({{},
                FailingRun(2, [](sim::FaultPlan& p) { p.erase_bad_status = true; }),
                FailingRun(3, [](sim::FaultPlan& p) { p.silent = true; })});
  const std::vector<std::uint8_t> image = support::TestImage(700);
  dir_.Write("image.bin", image);

  const ProcessResult r = Produce({"--detect-seconds", "1"}, "\n\n");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.out.find("Replace the chips, then press Enter (q and Enter to stop)"),
            std::string::npos);
  EXPECT_NE(r.out.find("Round 3: 7 passed, 1 failed, 1 no chip"), std::string::npos) << r.out;

  const std::vector<json> records = Records();
  ASSERT_EQ(records.size(), 9u) << r.out;
  std::map<std::pair<std::string, int>, json> by_chip;
  for (const json& record : records)
    by_chip[{record["port"], record["round"]}] = record;
  ASSERT_EQ(by_chip.size(), 9u);
  for (const auto& [chip, record] : by_chip) {
    const bool erase_refused = chip == std::pair<std::string, int>{"COM2", 2};
    const bool empty_socket = chip == std::pair<std::string, int>{"COM3", 3};
    const std::string result = erase_refused ? "fail" : empty_socket ? "no-chip" : "pass";
    EXPECT_EQ(record["result"], result) << record;
    EXPECT_EQ(record["step"], erase_refused ? "erase" : empty_socket ? "detect" : "") << record;
    EXPECT_EQ(record["error"], erase_refused  ? "Erase error ! / Program error, please try again !"
                               : empty_socket ? "8051 not ready !"
                                              : "")
        << record;
    EXPECT_EQ(record["part"], "KX111");
    EXPECT_EQ(record["image_size"], 700);
    EXPECT_EQ(record["image_sha256"].get<std::string>().size(), 64u);
    EXPECT_EQ(record["file"], (dir_.path() / "image.bin").string());
  }
  // Every chip that passed holds the image; the refused one holds nothing.
  for (std::size_t socket = 0; socket < chips_.size(); ++socket) {
    for (int round = 1; round <= 3; ++round) {
      const std::optional<sim::RunReport> run = chips_[socket]->WaitForRunEnd(5s);
      ASSERT_TRUE(run.has_value()) << socket << " " << round;
      const std::string result = by_chip[{"COM" + std::to_string(socket + 1), round}]["result"];
      if (result == "pass") {
        EXPECT_EQ(run->image, image) << socket << " " << round;
      }
      if (result == "fail") {
        EXPECT_TRUE(run->image.empty());
      }
    }
  }
  // The window's settings stay as they were: production keeps none of them.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "ComPort.LOG"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "GUI.LOG"));
}

TEST_F(CliProduceTest, QuitOnInputEndsTheJobAfterOneRound) {
  StartFixture({{}});
  dir_.Write("image.bin", support::TestImage(200));
  const ProcessResult r = Produce({}, "q\n\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Records().size(), 1u);
}

TEST_F(CliProduceTest, APortThatVanishesFailsOnlyItsOwnChip) {
  sim::SimOptions unplugged;
  unplugged.faults.hang_up_after_block = 2;
  StartFixture({{}, unplugged, {}});
  dir_.Write("image.bin", support::TestImage(2048));
  const ProcessResult r = Produce({"--rounds", "1"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  const std::vector<json> records = Records();
  ASSERT_EQ(records.size(), 3u);
  for (const json& record : records) {
    const bool lost = record["port"] == "COM2";
    EXPECT_EQ(record["result"], lost ? "fail" : "pass") << record;
    if (lost) {
      EXPECT_EQ(record["step"], "block 3");
    }
  }
}

TEST_F(CliProduceTest, TheFirstInterruptFinishesTheRoundTheSecondStopsIt) {
  StartFixture({{}, {}});
  dir_.Write("image.bin", support::TestImage(16 * 1024));
  {
    // Once: the chips in progress are finished and recorded, and no round follows.
    const std::unique_ptr<BackgroundProcess> job = StartProduce({"--next", "auto=0"});
    ASSERT_TRUE(WaitForBlocks(4));
    job->Signal(SIGINT);
    const ProcessResult r = job->Wait(60s);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Stopping after this round"), std::string::npos) << r.out;
    const std::vector<json> records = Records();
    ASSERT_EQ(records.size(), 2u);
    for (const json& record : records) {
      EXPECT_EQ(record["result"], "pass");
      EXPECT_EQ(record["round"], 1);
    }
  }
  for (const auto& chip : chips_)
    ASSERT_TRUE(chip->WaitForRunEnd(5s).has_value());
  {
    // Twice: the chips in progress are stopped at once, recorded as aborted, the ports closed.
    const std::unique_ptr<BackgroundProcess> job =
        StartProduce({"--next", "auto=0", "--log", "second.jsonl"});
    ASSERT_TRUE(WaitForBlocks(4));
    job->Signal(SIGINT);
    std::this_thread::sleep_for(100ms);
    job->Signal(SIGINT);
    const auto signalled = std::chrono::steady_clock::now();
    const ProcessResult r = job->Wait(60s);
    EXPECT_EQ(r.exit_code, 130) << r.out << r.err;
    EXPECT_FALSE(r.killed);
    // A 16 KiB run takes about 3 s; a stop ends it within an exchange.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 2s);
    const std::vector<json> records = Records("second.jsonl");
    ASSERT_EQ(records.size(), 2u);
    for (const json& record : records) {
      EXPECT_EQ(record["result"], "aborted");
      EXPECT_EQ(record["step"].get<std::string>().rfind("block ", 0), 0u) << record;
    }
    for (const auto& chip : chips_)
      EXPECT_TRUE(chip->WaitUntilHostAway(5s));
  }
}

TEST_F(CliProduceTest, NoChipIsTouchedWithoutARecord) {
  StartFixture({{}});
  dir_.Write("image.bin", support::TestImage(200));
  const ProcessResult r = Produce({"--log", "missing/records.jsonl"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("no record can be kept"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("missing/records.jsonl"), std::string::npos) << r.err;
  EXPECT_FALSE(chips_[0]->WaitForRunEnd(300ms).has_value());
  EXPECT_TRUE(chips_[0]->CurrentRun().transcript.empty());
}

TEST_F(CliProduceTest, ARecordThatCannotBeWrittenEndsTheJobAfterItsRound) {
  StartFixture({{}, {}});
  dir_.Write("image.bin", support::TestImage(200));
  // /dev/full opens for appending, and refuses every write with "no space left".
  const ProcessResult r = Produce({"--log", "/dev/full"}, "\n\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("could not be written"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.err;
  // The round in progress ran to its end on both sockets; no second one began.
  for (const auto& chip : chips_) {
    const std::optional<sim::RunReport> run = chip->WaitForRunEnd(5s);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->end, sim::RunEnd::kFinished);
    EXPECT_FALSE(chip->WaitForRunEnd(300ms).has_value());
  }
}

TEST_F(CliProduceTest, UsageErrorsTouchNoChip) {
  StartFixture({{}, {}});
  dir_.Write("image.bin", support::TestImage(200));
  const std::vector<std::vector<std::string>> cases = {
      {"--port", "COM1"},  // named twice
      {"--port", "COM9"},  // not found
      {"--port", "all"},   // "all" among names
      {"--next", "sometimes"}, {"--next", "auto=-1"}, {"--rounds", "0"}, {"--detect-seconds", "0"},
  };
  for (const std::vector<std::string>& options : cases) {
    const ProcessResult r = Produce(options);
    EXPECT_EQ(r.exit_code, 2) << options[0] << " " << options[1] << ": " << r.err;
    EXPECT_FALSE(r.err.empty());
  }
  for (const auto& chip : chips_)
    EXPECT_TRUE(chip->CurrentRun().transcript.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / kLog));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "velmora-production.db"));
}

TEST_F(CliProduceTest, AllTakesEveryPortTheProbeFinds) {
  StartFixture({{}, {}});
  dir_.Write("image.bin", support::TestImage(200));
  dir_.Write("input.txt", std::string());
  const ProcessResult r = RunProcess(
      {"/bin/sh", "-c",
       std::string("exec '") + VELMORA_CLI_PATH + "' produce --port all image.bin < input.txt"},
      dir_.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Without --db and --log the records go into the database in the folder it started in.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / kLog));
  SqliteConnection records((dir_.path() / "velmora-production.db").string(),
                           SqliteConnection::Mode::kReadOnly);
  const std::vector<SqlRow> chips = records.Run(
      "SELECT chips.port, jobs.part FROM chips JOIN jobs ON jobs.id = chips.job "
      "ORDER BY chips.port");
  ASSERT_EQ(chips.size(), 2u);
  EXPECT_EQ(chips[0][0], "COM1");
  EXPECT_EQ(chips[1][0], "COM2");
  EXPECT_EQ(chips[0][1], "KX103");  // no update ran here: the default part
}

}  // namespace
}  // namespace velmora::testing
