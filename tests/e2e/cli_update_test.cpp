// velmora-cli update as a user runs it: in a settings folder whose ports/COM1 is the simulated
// chip and whose other numbers with a default device point nowhere, so the run never opens the
// machine's own serial devices.
#include <gtest/gtest.h>

#include <fstream>

#include "protocol_pauses.h"
#include "sim/simulator.h"
#include "support/holding_process.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "update_run_fixture.h"

namespace velmora::testing {
namespace {

constexpr std::uint32_t kLastDefaultPort = 96;

class CliUpdateTest : public ::testing::Test {
 protected:
  void StartChip(sim::SimOptions options = {}) {
    options.link = dir_.path() / "ports" / "COM1";
    chip_ = std::make_unique<sim::Simulator>(options);
    std::string error;
    ASSERT_TRUE(chip_->Start(error)) << error;
    for (std::uint32_t n = 2; n <= kLastDefaultPort; ++n) {
      std::filesystem::create_symlink(dir_.path() / "none",
                                      dir_.path() / "ports" / ("COM" + std::to_string(n)));
    }
  }

  ProcessResult Update(std::vector<std::string> args) {
    args.insert(args.begin(), {VELMORA_CLI_PATH, "update"});
    return RunProcess(args, dir_.path());
  }

  // The pseudo-terminal that the simulator serves as COM1.
  std::string Com1Device() const {
    return std::filesystem::canonical(dir_.path() / "ports" / "COM1").string();
  }

  TempDir dir_;
  std::unique_ptr<sim::Simulator> chip_;
};

TEST_F(CliUpdateTest, ProgramsTheChipAndTracesEveryByte) {
  StartChip();
  const std::vector<std::uint8_t> image = TestImage(300);
  dir_.Write("image.bin", image);
  const ProcessResult r =
      Update({"--part", "KX103", "--port", "COM1", "--trace", "run.trace", "image.bin"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "PASS: 8051 is successfully updated !\n");
  EXPECT_EQ(r.err,
            "Detect 8051... (!!! Now, reset the 8051, or power off and power on again.)\n"
            "Detect 8051... ok !\n"
            "Update 8051... (program and verify 8051)\n");

  const std::optional<sim::RunReport> run = chip_->WaitForRunEnd(std::chrono::seconds(10));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->image, image);
  EXPECT_EQ(ReadFileBytes(dir_.path() / "GUI.LOG"), std::vector<std::uint8_t>{2});
  EXPECT_EQ(PauseBreaches(*run), "") << DescribePauseGaps(MeasurePauseGaps(*run));

  // The trace holds the chip's transcript byte for byte, in each direction in the same order.
  // (Across the two directions the order may differ: a probe the tool sends while the code is
  // on its way is behind the code on the chip's side and before it on the tool's.)
  std::vector<std::uint8_t> traced[2], seen_by_chip[2];
  for (const sim::TraceEntry& entry : run->transcript) {
    seen_by_chip[entry.direction == sim::Direction::kToChip ? 0 : 1].push_back(entry.value);
  }
  std::ifstream trace(dir_.path() / "run.trace");
  std::string line;
  double last_ms = 0;
  while (std::getline(trace, line)) {
    double ms = 0;
    char direction = 0;
    unsigned value = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf %c %x", &ms, &direction, &value), 3) << line;
    ASSERT_TRUE(direction == '>' || direction == '<') << line;
    traced[direction == '>' ? 0 : 1].push_back(static_cast<std::uint8_t>(value));
    EXPECT_GE(ms, last_ms) << line;
    last_ms = ms;
  }
  EXPECT_EQ(traced[0], seen_by_chip[0]) << "bytes sent";
  EXPECT_EQ(traced[1], seen_by_chip[1]) << "bytes received";
}

TEST_F(CliUpdateTest, TakesTheWindowsSelectionsWithoutOptions) {
  StartChip();
  dir_.Write("image.hex", std::string(":0300000002000AF1\n:00000001FF\n"));
  const ProcessResult r = Update({"image.hex"});  // KX103 by default, the first port found
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::optional<sim::RunReport> run = chip_->WaitForRunEnd(std::chrono::seconds(10));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->image, (std::vector<std::uint8_t>{0x02, 0x00, 0x0A}));
  EXPECT_EQ(ReadFileBytes(dir_.path() / "ComPort.LOG"),
            (std::vector<std::uint8_t>{'\\', '\\', '.', '\\', 'C', 'O', 'M', '1'}));
}

TEST_F(CliUpdateTest, ExitCodes) {
  StartChip();
  dir_.Write("image.bin", TestImage(5000));
  // A port pinned to a device that is there but is no terminal: the name is right, the device
  // is refused.
  std::filesystem::remove(dir_.path() / "ports" / "COM6");
  std::filesystem::create_symlink("/dev/null", dir_.path() / "ports" / "COM6");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err_contains;
  };
  const Case cases[] = {
      {{"--part", "KX999", "image.bin"}, 2, "unknown part 'KX999'"},
      {{"--port", "COM5", "image.bin"}, 2, "port 'COM5' was not found; found: COM1"},
      {{"--port", "COM6", "image.bin"},
       1,
       "port 'COM6' cannot be opened: ./ports/COM6: not a terminal: "},
      {{"--part", "KX103"}, 2, "FILE is required"},
      {{"--part", "KX103", "missing.bin"}, 1, "ERROR: Code file cannot be opened !\n"},
      {{"--part", "KX101", "image.bin"}, 1, "ERROR: Code size is too large !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ProcessResult r = Update(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_NE(r.err.find(c.err_contains), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(chip_->CurrentRun().transcript.empty()) << "no byte went to the chip";
}

TEST_F(CliUpdateTest, ATraceThatCannotBeWrittenSaysWhy) {
  // A short trace fails when the file is closed, a long one while the run goes on; either way
  // the chip is programmed and the console says why the trace is not whole.
  StartChip();
  for (const std::size_t size : {5u, 3000u}) {
    SCOPED_TRACE(size);
    dir_.Write("image.bin", TestImage(size));
    const ProcessResult r = Update({"--part", "KX103", "--trace", "/dev/full", "image.bin"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("velmora-cli update: trace file: No space left on device\n"),
              std::string::npos)
        << r.err;
    ASSERT_TRUE(chip_->WaitForRunEnd(std::chrono::seconds(10)));
  }
}

TEST_F(CliUpdateTest, ATerminalShowsTheTimeLeftAndTheRate) {
  // On a terminal the bar follows the statuses: the probes with the time left to reset the
  // chip (a chip reset late, after 100 probes), then the blocks with the rate and the time
  // left. 3000 bytes are 24 blocks.
  sim::SimOptions options;
  options.faults.first_answered_probe = 100;
  StartChip(options);
  dir_.Write("image.bin", TestImage(3000));
  const ProcessResult r = RunProcess({VELMORA_CLI_PATH, "update", "--part", "KX103", "image.bin"},
                                     dir_.path(), ErrorOutput::kTerminal);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "PASS: 8051 is successfully updated !\n");
  EXPECT_NE(r.err.find("/600, "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" s left to reset the chip"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("] 24/24 blocks, "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" B/s, 0:00 left"), std::string::npos) << r.err;
}

TEST_F(CliUpdateTest, ChipThatNeverAnswers) {
  sim::SimOptions options;
  options.faults.silent = true;
  StartChip(options);
  dir_.Write("image.bin", TestImage(100));
  const ProcessResult r = Update({"--part", "KX103", "image.bin"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("Detect 8051... not found !\nERROR: 8051 not ready !\n"), std::string::npos)
      << r.err;
}

TEST_F(CliUpdateTest, APortHeldExclusivelyIsInUseNotMissing) {
  StartChip();
  dir_.Write("image.bin", TestImage(100));
  HoldingProcess holder(Com1Device(), HoldKind::kExclusive);
  ASSERT_TRUE(holder.Holds());
  const ProcessResult r = Update({"--part", "KX103", "--port", "COM1", "image.bin"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "velmora-cli update: port 'COM1' is in use by " + std::to_string(holder.Pid()) +
                       " (sleep)\n");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(chip_->CurrentRun().transcript.empty()) << "no byte went to the chip";
}

TEST_F(CliUpdateTest, AChipNotFoundNamesWhoElseHasThePortOpen) {
  // A program that has the port open without locking it may take the chip's replies; here it
  // only holds the port and the chip never answers, so the run ends the same way each time.
  sim::SimOptions options;
  options.faults.silent = true;
  StartChip(options);
  dir_.Write("image.bin", TestImage(100));
  HoldingProcess holder(Com1Device(), HoldKind::kShared);
  ASSERT_TRUE(holder.Holds());
  const ProcessResult r = Update({"--part", "KX103", "--port", "COM1", "image.bin"});
  EXPECT_EQ(r.exit_code, 1);
  const std::string detail = (dir_.path() / "ports" / "COM1").string() + ": also in use by " +
                             std::to_string(holder.Pid()) + " (sleep)\n";
  EXPECT_NE(r.err.find("ERROR: 8051 not ready !\n  " + detail), std::string::npos) << r.err;
}

}  // namespace
}  // namespace velmora::testing
