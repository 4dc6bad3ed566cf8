// velmora-cli update interrupted as users interrupt it: Ctrl-C, a terminal that closes, a session
// that ends, an output pipe whose reader has gone. The chip is the simulator on a pseudo-terminal
// whose other end stays open all along, as a real adapter's does: a port left with its exclusive
// flag set would be lost to every later run.
#include <gtest/gtest.h>

#include <csignal>

#include "sim/block_exchanges.h"
#include "sim/simulator.h"
#include "support/background_process.h"
#include "support/temp_dir.h"
#include "update_run_fixture.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kLastDefaultPort = 96;
constexpr std::size_t kImageBytes = 64 * 128;
constexpr std::string_view kProgramming = "Update 8051... (program and verify 8051)\n";
constexpr std::string_view kStopped = "Update 8051... stopped, the chip is not programmed !\n";

Bytes PortPath(std::string_view shown) {
  const std::string path = "\\\\.\\" + std::string(shown);
  return {path.begin(), path.end()};
}

// A settings folder whose ports/COM1 is the chip and whose other default numbers point nowhere,
// a stored port of an earlier run, and the image.
class Bench {
 public:
  explicit Bench(sim::SimOptions options) {
    options.link = dir_.path() / "ports" / "COM1";
    chip_ = std::make_unique<sim::Simulator>(options);
    std::string error;
    if (!chip_->Start(error)) throw std::runtime_error(error);
    for (std::uint32_t n = 2; n <= kLastDefaultPort; ++n) {
      std::filesystem::create_symlink(dir_.path() / "none",
                                      dir_.path() / "ports" / ("COM" + std::to_string(n)));
    }
    dir_.Write("ComPort.LOG", PortPath("COM9"));
    dir_.Write("image.bin", image_);
  }

  std::unique_ptr<BackgroundProcess> StartUpdate(OutputSink out = OutputSink::kCollected,
                                                 OutputSink err = OutputSink::kCollected) {
    return std::make_unique<BackgroundProcess>(
        std::vector<std::string>{VELMORA_CLI_PATH, "update", "--part", "KX103", "--port", "COM1",
                                 "image.bin"},
        dir_.path(), out, err);
  }

  // Waits until the chip has taken `blocks` blocks of the run in progress.
  bool WaitForBlocks(std::uint32_t blocks) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (chip_->CurrentRun().blocks_written < blocks) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  TempDir dir_;
  Bytes image_ = TestImage(kImageBytes);
  std::unique_ptr<sim::Simulator> chip_;
};

// The chip was left between two exchanges: every block it was sent was sent whole and answered.
void ExpectNothingHalfSent(const sim::RunReport& run) {
  const std::optional<std::vector<sim::BlockExchange>> blocks =
      sim::FindBlockExchanges(run.transcript);
  if (!blocks) {
    // Stopped before the erase: only probes and their answers went.
    EXPECT_FALSE(sim::EraseCommandAt(run.transcript)) << "an erase without its exchange";
    return;
  }
  EXPECT_EQ(run.blocks_written, blocks->size());
  if (!blocks->empty()) {
    EXPECT_EQ(blocks->back().Status() + 1, run.transcript.size());
  }
}

// Where the run is when the signal comes.
enum class Phase {
  kProbing,      // the chip has not answered yet
  kBaudSwitch,   // the pause after the chip's baud code
  kProgramming,  // blocks are going
};

struct SignalCase {
  const char* name;
  int signal;
  int exit_code;
  Phase phase;
};

TEST(CliInterruptTest, AnEndSignalStopsTheRunAndLeavesThePortToTheNextOne) {
  const SignalCase cases[] = {
      {"CtrlCWhileDetecting", SIGINT, 130, Phase::kProbing},
      {"CtrlCWhileTheChipSwitches", SIGINT, 130, Phase::kBaudSwitch},
      {"CtrlCWhileProgramming", SIGINT, 130, Phase::kProgramming},
      {"SessionEnds", SIGTERM, 143, Phase::kProgramming},
      {"TerminalCloses", SIGHUP, 129, Phase::kProgramming},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimOptions options;
    options.block_time = 20ms;  // a run of a few seconds
    if (c.phase == Phase::kProbing) options.faults.first_answered_probe = 400;  // about 1.2 s
    Bench bench(options);

    // 1. Interrupted: the status says so, the signal's status ends it, the port is closed and
    //    the stored port is left alone.
    {
      const std::unique_ptr<BackgroundProcess> update = bench.StartUpdate();
      switch (c.phase) {
        case Phase::kProbing:
          ASSERT_TRUE(update->WaitForError("Detect 8051... (!!!", 20s));
          std::this_thread::sleep_for(100ms);
          break;
        case Phase::kBaudSwitch:
          ASSERT_TRUE(update->WaitForError("Detect 8051... ok !\n", 20s));
          break;
        case Phase::kProgramming:
          ASSERT_TRUE(update->WaitForError(kProgramming, 20s));
          ASSERT_TRUE(bench.WaitForBlocks(3));
          break;
      }
      update->Signal(c.signal);
      const ProcessResult r = update->Wait(20s);
      EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
      EXPECT_FALSE(r.killed) << "it must end by itself, the port given back";
      EXPECT_TRUE(r.err.ends_with(kStopped)) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(ReadFileBytes(bench.dir_.path() / "ComPort.LOG"), PortPath("COM9"));
    }
    const std::optional<sim::RunReport> stopped = bench.chip_->WaitForRunEnd(10s);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->end, sim::RunEnd::kHostLeft);
    ExpectNothingHalfSent(*stopped);

    // 2. The next run finds the port, and the chip takes its probes as probes.
    const ProcessResult next = bench.StartUpdate()->Wait(60s);
    EXPECT_EQ(next.exit_code, 0) << next.err;
    EXPECT_EQ(next.out, "PASS: 8051 is successfully updated !\n");
    const std::optional<sim::RunReport> passed = bench.chip_->WaitForRunEnd(10s);
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->end, sim::RunEnd::kFinished);
    EXPECT_EQ(passed->image, bench.image_);
    EXPECT_EQ(ReadFileBytes(bench.dir_.path() / "ComPort.LOG"), PortPath("COM1"));
  }
}

TEST(CliInterruptTest, AClosedOutputNeverEndsARun) {
  // `velmora-cli update ... | true`, `... 2>&1 | head -1`: the run goes to its end, the chip
  // hears that it is over, the port is stored, and the exit status says that the output failed.
  struct Case {
    const char* name;
    OutputSink out, err;
  };
  const Case cases[] = {
      {"StdoutClosed", OutputSink::kClosedPipe, OutputSink::kCollected},
      {"StderrClosed", OutputSink::kCollected, OutputSink::kClosedPipe},
      {"BothClosed", OutputSink::kClosedPipe, OutputSink::kClosedPipe},
  };
  Bench bench({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir::WriteTo(bench.dir_.path() / "ComPort.LOG", PortPath("COM9"));
    const ProcessResult r = bench.StartUpdate(c.out, c.err)->Wait(60s);
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_FALSE(r.killed);
    const std::optional<sim::RunReport> run = bench.chip_->WaitForRunEnd(10s);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->end, sim::RunEnd::kFinished);
    EXPECT_EQ(run->image, bench.image_);
    EXPECT_EQ(ReadFileBytes(bench.dir_.path() / "ComPort.LOG"), PortPath("COM1"));
  }
}

}  // namespace
}  // namespace velmora::testing
