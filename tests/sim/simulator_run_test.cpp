/*
 * Runs the simulator in-process and checks the protocol it serves when nothing is told to go
 * wrong: whole exchanges, baud codes, links, run boundaries and the one-line summary. Whole runs
 * are played by DriveHost, while tests of odd byte orders write and read single bytes through
 * ScriptedHost. The fixture holds the simulator; a test calls StartWith first, then drives the
 * device at SlavePath(), and takes finished runs one by one with NextRun, or looks at the one in
 * progress with TranscriptOf.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "expected_trace.h"
#include "host_driver.h"
#include "scripted_host.h"
#include "sim/boot_loader.h"
#include "sim/simulator.h"
#include "sim/trace_compare.h"
#include "sim/trace_format.h"
#include "support/temp_dir.h"

namespace velmora::sim {
namespace {

using namespace std::chrono_literals;
using testing::DriveHost;
using testing::ExpectedTrace;
using testing::HostOutcome;
using testing::HostReadResult;
using testing::HostScript;
using testing::HostStop;
using testing::ScriptedHost;
using testing::ScriptFor;
using testing::TestImage;

// An upper limit for a run to end; it must be well above the grace time in FastOptions.
constexpr auto kRunWait = 10s;

// No flash times, and a short wait before a closed port counts as the host having left, so that
// the tests do not spend their time idle.
SimOptions FastOptions() {
  SimOptions options;
  options.erase_time = Nanos{0};
  options.block_time = Nanos{0};
  options.reopen_grace = 100ms;
  return options;
}

// A macro so that a mismatch is reported at the line of the test. The braces keep comparison
// local, which allows several uses in one test.
#define EXPECT_SAME_TRACE(expected, actual)                                 \
  do {                                                                      \
    const TraceComparison comparison = CompareTraces((expected), (actual)); \
    EXPECT_TRUE(comparison.same) << comparison.difference;                  \
  } while (false)

class SimulatorRun : public ::testing::Test {
 protected:
  // Creates the simulator here and not in the fixture's constructor because each test chooses its
  // own options. The other helpers use simulator_ unchecked, so this has to come first.
  void StartWith(SimOptions options) {
    simulator_ = std::make_unique<Simulator>(std::move(options));
    std::string error;
    ASSERT_TRUE(simulator_->Start(error)) << error;
  }
  // Hands out the next ended run. A function that returns a value cannot use ASSERT, so a missing
  // report is recorded as a failure and replaced by an empty one, which keeps the test from
  // dereferencing nothing.
  RunReport NextRun() {
    std::optional<RunReport> run = simulator_->WaitForRunEnd(kRunWait);
    EXPECT_TRUE(run.has_value()) << "no run ended";
    return run.value_or(RunReport{});
  }
  // The simulator records a byte of its own just after handing it over: give it a moment.
  Transcript TranscriptOf(std::size_t entries) {
    // Waits up to about 2 s for the given number of entries, then returns what there is. If that
    // is too few, the caller's comparison fails and shows the difference.
    for (int tries = 0; tries < 200 && simulator_->CurrentRun().transcript.size() < entries;
         ++tries) {
      std::this_thread::sleep_for(10ms);
    }
    return simulator_->CurrentRun().transcript;
  }
  std::unique_ptr<Simulator> simulator_;
};

TEST_F(SimulatorRun, ServesAWholeExchangeAndKeepsTheImage) {
  StartWith(FastOptions());
  // 300 bytes are two blocks of 128 and one of 44, hence the three blocks expected in the report.
  const std::vector<std::uint8_t> image = TestImage(300);
  const HostOutcome host = DriveHost(simulator_->SlavePath(), ScriptFor(image));
  EXPECT_EQ(host.stop, HostStop::kDone);
  EXPECT_EQ(host.baud_code, 0x73);

  const RunReport run = NextRun();
  EXPECT_EQ(run.number, 1u);
  EXPECT_EQ(run.end, RunEnd::kFinished);
  EXPECT_EQ(run.baud, 115200u);
  EXPECT_EQ(run.blocks_written, 3u);
  EXPECT_EQ(run.image, image);
  EXPECT_SAME_TRACE(ExpectedTrace().Probes().Code().Erase().Blocks(image).Finish().transcript(),
                    run.transcript);
}

TEST_F(SimulatorRun, MatchesTheStoredTraceOfARun) {
  SimOptions options = FastOptions();
  // A code other than the 0x73 seen in the other tests, and the one the stored trace was made
  // with: 0x26 stands for 38400 baud. The 129 bytes give a full block and a block of a single
  // byte.
  options.baud_code = 0x26;
  StartWith(options);
  ASSERT_EQ(DriveHost(simulator_->SlavePath(), ScriptFor(TestImage(129))).stop, HostStop::kDone);
  const RunReport run = NextRun();

  std::ifstream file(VELMORA_SIM_TRACES "/run_129_bytes_38400.trace");
  std::stringstream text;
  text << file.rdbuf();
  Transcript stored;
  std::string error;
  ASSERT_TRUE(ParseTrace(text.str(), stored, error)) << error;
  EXPECT_SAME_TRACE(stored, run.transcript);
  // And the text form of the run reads back as the run.
  Transcript reread;
  ASSERT_TRUE(ParseTrace(FormatTrace(run.transcript), reread, error)) << error;
  // Plain equality and not CompareTraces, so writing and parsing must preserve everything the
  // transcripts' own comparison looks at.
  EXPECT_EQ(reread, run.transcript);
}

// SimulatorRun already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SimulatorBaudCode : public SimulatorRun,
                          public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(SimulatorBaudCode, RunsAtTheRateItNames) {
  SimOptions options = FastOptions();
  options.baud_code = GetParam();
  StartWith(options);
  const std::vector<std::uint8_t> image = TestImage(5);
  const HostOutcome host = DriveHost(simulator_->SlavePath(), ScriptFor(image));
  EXPECT_EQ(host.stop, HostStop::kDone);
  EXPECT_EQ(host.baud_code, GetParam());
  const RunReport run = NextRun();
  // The code occurs twice: the host must have read it, and the transcript must show the chip
  // sending it.
  EXPECT_SAME_TRACE(
      ExpectedTrace().Probes().Code(GetParam()).Erase().Blocks(image).Finish().transcript(),
      run.transcript);
}

INSTANTIATE_TEST_SUITE_P(Codes, SimulatorBaudCode,
                         ::testing::Values(0x09, 0x0E, 0x13, 0x26, 0x39, 0x73));

TEST_F(SimulatorRun, ServesThroughALinkAndRemovesItAtTheEnd) {
  const velmora::testing::TempDir dir;
  SimOptions options = FastOptions();
  // The directory "ports" does not exist yet, so Start has to create it as well as the link.
  options.link = dir.path() / "ports" / "COM1";
  StartWith(options);
  EXPECT_EQ(std::filesystem::read_symlink(options.link).string(), simulator_->SlavePath());
  EXPECT_EQ(DriveHost(options.link.string(), ScriptFor(TestImage(10))).stop, HostStop::kDone);
  EXPECT_EQ(NextRun().end, RunEnd::kFinished);
  // The end of a run does not end the simulator, which goes on serving the link; it is Stop that
  // removes it.
  simulator_->Stop();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(options.link)));
}

TEST_F(SimulatorRun, RefusesToReplaceSomethingThatIsNoLink) {
  const velmora::testing::TempDir dir;
  SimOptions options = FastOptions();
  // An ordinary file sits where the link should go. Start must refuse and not overwrite it.
  options.link = dir.Write("COM1", std::string("not a link"));
  // A simulator of its own, because StartWith asserts that the start succeeds.
  Simulator simulator(options);
  std::string error;
  EXPECT_FALSE(simulator.Start(error));
  EXPECT_NE(error.find("something else has that name"), std::string::npos) << error;
}

TEST_F(SimulatorRun, ServesOneRunAfterAnother) {
  StartWith(FastOptions());
  for (std::uint32_t number = 1; number <= 2; ++number) {
    // The sizes differ, 100 and then 200 bytes, so an image carried over from the first run would
    // be noticed in the second.
    const std::vector<std::uint8_t> image = TestImage(number * 100);
    ASSERT_EQ(DriveHost(simulator_->SlavePath(), ScriptFor(image)).stop, HostStop::kDone);
    const RunReport run = NextRun();
    EXPECT_EQ(run.number, number);
    EXPECT_EQ(run.image, image);
  }
}

TEST_F(SimulatorRun, EndsTheRunWhenTheHostClosesForGood) {
  StartWith(FastOptions());
  {
    // The inner block ends the host's life: its destructor closes the port, and with no reopening
    // within the grace time the run ends.
    ScriptedHost host;
    ASSERT_TRUE(host.Open(simulator_->SlavePath()));
    ASSERT_TRUE(host.WriteByte(0x00));
    ASSERT_EQ(host.Read(2s).value, 0x73);
  }
  const RunReport run = NextRun();
  EXPECT_EQ(run.end, RunEnd::kHostLeft);
  EXPECT_EQ(run.baud, 115200u);
  EXPECT_SAME_TRACE(ExpectedTrace().Probes().Code().transcript(), run.transcript);
}

TEST_F(SimulatorRun, IgnoresOtherBytesBeforeTheProbe) {
  StartWith(FastOptions());
  ScriptedHost host;
  ASSERT_TRUE(host.Open(simulator_->SlavePath()));
  // 0xC1 and 0xC3 are commands once the chip has been detected. Before the probe they must be
  // recorded but get no answer.
  ASSERT_TRUE(host.Write(std::vector<std::uint8_t>{0xC1, 0x55, 0xC3}));
  EXPECT_EQ(host.Read(100ms).result, HostReadResult::kTimeout);
  ASSERT_TRUE(host.WriteByte(0x00));
  EXPECT_EQ(host.Read(2s).value, 0x73);
  EXPECT_SAME_TRACE(ExpectedTrace().Host(0xC1).Host(0x55).Host(0xC3).Probes().Code().transcript(),
                    TranscriptOf(5));
}

TEST_F(SimulatorRun, IgnoresAStrayProbeRightAfterDetection) {
  StartWith(FastOptions());
  ScriptedHost host;
  ASSERT_TRUE(host.Open(simulator_->SlavePath()));
  ASSERT_TRUE(host.WriteByte(0x00));
  ASSERT_EQ(host.Read(2s).value, 0x73);
  ASSERT_TRUE(host.WriteByte(0x00));  // still in flight when the chip switched its rate
  // Silence shows that the second 0x00 was not taken for a new probe, which would have brought the
  // code again. It still appears in the transcript below.
  EXPECT_EQ(host.Read(100ms).result, HostReadResult::kTimeout);
  ASSERT_TRUE(host.WriteByte(0xC3));
  EXPECT_EQ(host.Read(2s).value, 0x5A);
  const RunReport run = NextRun();
  EXPECT_EQ(run.end, RunEnd::kFinished);
  EXPECT_SAME_TRACE(ExpectedTrace().Probes().Code().Host(0x00).Finish().transcript(),
                    run.transcript);
}

TEST_F(SimulatorRun, AProbeLongAfterDetectionStartsANewRun) {
  StartWith(FastOptions());
  ScriptedHost host;
  HostScript script = ScriptFor(TestImage(10));
  // The host keeps its port open, and the object is the test's own, so the bytes written
  // afterwards travel over the same connection.
  script.reopen_after_detection = false;
  ASSERT_EQ(DriveHost(host, simulator_->SlavePath(), script).stop, HostStop::kDone);
  RunReport first = NextRun();
  ASSERT_EQ(first.end, RunEnd::kFinished);

  // A failed run leaves the chip in the middle; the user resets it and the host probes again.
  ASSERT_TRUE(host.WriteByte(0x00));
  ASSERT_EQ(host.Read(2s).value, 0x73);
  ASSERT_TRUE(host.WriteByte(0xC1));
  ASSERT_EQ(host.Read(2s).value, 0x5A);
  ASSERT_EQ(host.Read(2s).value, 0xA5);
  // Within kStrayProbeWindow a 0x00 would be ignored as a stray. The extra 100 ms make sure that
  // it counts as a new probe.
  std::this_thread::sleep_for(kStrayProbeWindow + 100ms);
  ASSERT_TRUE(host.WriteByte(0x00));
  EXPECT_EQ(host.Read(2s).value, 0x73);

  // The probe both ended the old run and opened the new one. It belongs to the new run, so the
  // interrupted transcript stops after the erase.
  const RunReport interrupted = NextRun();
  EXPECT_EQ(interrupted.end, RunEnd::kRestarted);
  EXPECT_SAME_TRACE(ExpectedTrace().Probes().Code().Erase().transcript(), interrupted.transcript);
  // Nothing else would end the third run; closing the port lets the grace time run out.
  host.Close();
  const RunReport restarted = NextRun();
  EXPECT_EQ(restarted.end, RunEnd::kHostLeft);
  EXPECT_SAME_TRACE(ExpectedTrace().Probes().Code().transcript(), restarted.transcript);
}

TEST_F(SimulatorRun, ShowsTheRunInProgressAndReportsItWhenStopped) {
  StartWith(FastOptions());
  ScriptedHost host;
  ASSERT_TRUE(host.Open(simulator_->SlavePath()));
  ASSERT_TRUE(host.WriteByte(0x00));
  ASSERT_EQ(host.Read(2s).value, 0x73);
  // Two entries, the probe and the code, while the run is still going on.
  EXPECT_EQ(TranscriptOf(2).size(), 2u);
  EXPECT_EQ(simulator_->CurrentRun().baud, 115200u);

  simulator_->Stop();
  EXPECT_FALSE(simulator_->Serving());
  // The report is collected after Stop: stopping ends the open run and keeps its report for the
  // next call.
  const RunReport stopped = NextRun();
  EXPECT_EQ(stopped.end, RunEnd::kStopped);
  EXPECT_SAME_TRACE(ExpectedTrace().Probes().Code().transcript(), stopped.transcript);
  // Stopping must report the run just once, so nothing is left to fetch.
  EXPECT_FALSE(simulator_->WaitForRunEnd(0ms).has_value());
}

TEST_F(SimulatorRun, SummarisesARunOnOneLine) {
  RunReport run;
  run.number = 2;
  run.end = RunEnd::kFinished;
  run.baud = 57600;
  run.blocks_written = 1;
  // 0x12 + 0x34 + 0xFF is 18 + 52 + 255 = 325, or 0x0145. The 1523400 microseconds become 1.523 s,
  // and a single block is written without the plural "s".
  run.image = {0x12, 0x34, 0xFF};
  run.times.duration_us = 1523400;
  EXPECT_EQ(FormatRunSummary(run),
            "run 2 finished: 57600 baud, 1 block, 3 bytes, sum 0x0145, 1.523 s");
}

}  // namespace
}  // namespace velmora::sim
