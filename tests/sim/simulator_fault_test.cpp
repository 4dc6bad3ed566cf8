/*
 * Checks that each fault the simulator can be told to commit shows up at both ends of the line: in
 * where the scripted host gives up, and in the run's report of its end, image and transcript. Most
 * cases are rows of one table, which a parameterised test turns into simulator options, plays
 * through and compares; the timing and hang-up tests borrow rows by name. The last tests aim
 * faults at single runs of a series. Each exchange needs the same order: start the simulator, ask
 * for its device path, drive the host, then wait for the run's end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "expected_trace.h"
#include "host_driver.h"
#include "sim/simulator.h"
#include "sim/trace_compare.h"

namespace velmora::sim {
namespace {

using namespace std::chrono_literals;
using testing::DriveHost;
using testing::ExpectedTrace;
using testing::HostOutcome;
using testing::HostScript;
using testing::HostStop;
using testing::ScriptFor;
using testing::TestImage;

// Three blocks: two full ones and a tail of 44 bytes.
const std::vector<std::uint8_t> kImage = TestImage(300);

// Blocks are 128 bytes and k counts from 0. For k = 2 the offset is 256 and the length min(128,
// 300 - 256) = 44. k must not exceed 2: for 3 the offset of 384 lies past the end and the unsigned
// subtraction wraps round.
std::span<const std::uint8_t> BlockOf(std::size_t k) {
  return std::span(kImage).subspan(k * 128, std::min<std::size_t>(128, kImage.size() - k * 128));
}

// What the chip's image should hold after count blocks: 1 gives 128 bytes, 3 gives min(384, 300) =
// 300, and 0 gives an empty image.
std::vector<std::uint8_t> FirstBlocks(std::size_t count) {
  const std::size_t size = std::min(count * 128, kImage.size());
  return {kImage.begin(), kImage.begin() + static_cast<std::ptrdiff_t>(size)};
}

// One row of the table below. The rows are filled in by position, so a new field in the middle
// shifts the meaning of the values after it.
struct FaultRun {
  // Serves both as the gtest case name and as the key for FaultRunNamed, so it has to be unique
  // and free of blanks and punctuation.
  const char* name;
  const char* faults;  // as on the command line
  // Must exceed the number of probes the fault leaves unanswered, or the host gives up before the
  // chip speaks.
  int max_probes;
  // Set only where the host has to expect the hang-up; empty in the other rows.
  std::optional<std::uint32_t> hang_up_after_block;
  HostStop host_stop;  // where the host, behaving like the tool, gives up
  RunEnd run_end;
  std::size_t image_blocks;  // the image holds this many of kImage's blocks (3: all of it)
  // A function rather than a finished trace, so the expected transcript is built when the test
  // asks for it and not while the table is being initialised.
  std::function<ExpectedTrace()> expected;
};

// The start shared by the rows whose detection goes normally: a single probe and the chip's baud
// code.
ExpectedTrace Detected() {
  return std::move(ExpectedTrace().Probes().Code());
}

// Numbers in faults count from 0: answer-from-probe=2 ignores probes 0 and 1, so three are sent,
// and block-no-ack=1 still accepts the first block. A block refused with a bad status appears in
// the transcript but not in the image. The two ends may disagree: after finish-bad-ack the host
// stops with an error while the chip counts the run as finished.
const FaultRun kFaultRuns[] = {
    {"Silent",
     "silent",
     3,
     {},
     HostStop::kNotDetected,
     RunEnd::kHostLeft,
     0,
     [] { return std::move(ExpectedTrace().Probes(3)); }},
    {"AnswerFromProbe",
     "answer-from-probe=2",
     5,
     {},
     HostStop::kDone,
     RunEnd::kFinished,
     3,
     [] { return std::move(ExpectedTrace().Probes(3).Code().Erase().Blocks(kImage).Finish()); }},
    {"NoiseBeforeCode",
     "noise-before-code",
     3,
     {},
     HostStop::kDone,
     RunEnd::kFinished,
     3,
     [] {
       // The chip sends 0xFF and 0x5A ahead of the code. The host must skip both and still
       // complete the run.
       return std::move(
           ExpectedTrace().Probes().Chip(0xFF).Chip(0x5A).Code().Erase().Blocks(kImage).Finish());
     }},
    {"LateAnswer",
     "late-answer",
     3,
     {},
     HostStop::kDone,
     RunEnd::kFinished,
     3,
     [] { return std::move(Detected().Erase().Blocks(kImage).Finish()); }},
    {"EraseNoAck",
     "erase-no-ack",
     3,
     {},
     HostStop::kEraseAck,
     RunEnd::kHostLeft,
     0,
     [] { return std::move(Detected().Host(0xC1)); }},
    {"EraseBadStatus",
     "erase-bad-status",
     3,
     {},
     HostStop::kEraseStatus,
     RunEnd::kHostLeft,
     0,
     [] { return std::move(Detected().Erase(0x00)); }},
    {"BlockNoAck",
     "block-no-ack=1",
     3,
     {},
     HostStop::kBlockAck,
     RunEnd::kHostLeft,
     1,
     [] { return std::move(Detected().Erase().Block(BlockOf(0)).Host(0xC2)); }},
    {"BlockBadStatus",
     "block-bad-status=1",
     3,
     {},
     HostStop::kBlockStatus,
     RunEnd::kHostLeft,
     1,
     [] { return std::move(Detected().Erase().Block(BlockOf(0)).Block(BlockOf(1), 0x00)); }},
    {"FinishNoAck",
     "finish-no-ack",
     3,
     {},
     HostStop::kFinishAck,
     RunEnd::kHostLeft,
     3,
     [] { return std::move(Detected().Erase().Blocks(kImage).Host(0xC3)); }},
    {"FinishBadAck",
     "finish-bad-ack",
     3,
     {},
     HostStop::kFinishAck,
     RunEnd::kFinished,
     3,
     [] { return std::move(Detected().Erase().Blocks(kImage).Finish(0xA5)); }},
    {"HangUpAfterBlock", "hang-up-after-block=1", 3, 1, HostStop::kHungUp, RunEnd::kHungUp, 2,
     [] { return std::move(Detected().Erase().Block(BlockOf(0)).Block(BlockOf(1))); }},
    {"SeveralAtOnce",
     "answer-from-probe=1,noise-before-code,block-bad-status=2",
     3,
     {},
     HostStop::kBlockStatus,
     RunEnd::kHostLeft,
     2,
     [] {
       // The three faults add up: probe 0 goes unanswered, so two are sent; noise precedes the
       // code; and block 2, the tail of 44 bytes, is refused, which leaves two blocks in the
       // image.
       return std::move(ExpectedTrace()
                            .Probes(2)
                            .Chip(0xFF)
                            .Chip(0x5A)
                            .Code()
                            .Erase()
                            .Block(BlockOf(0))
                            .Block(BlockOf(1))
                            .Block(BlockOf(2), 0x00));
     }},
};

// A row of the table by its name; a name that is not there fails the test that asked.
const FaultRun& FaultRunNamed(std::string_view name) {
  for (const FaultRun& run : kFaultRuns) {
    if (run.name == name) return run;
  }
  // ADD_FAILURE does not leave the function, and a reference has to be returned, so the first row
  // stands in after the test has been marked as failed.
  ADD_FAILURE() << "no fault run named " << name;
  return kFaultRuns[0];
}

// The faults of a comma-separated list, as on the command line.
FaultPlan PlanOf(const std::string& faults) {
  FaultPlan plan;
  // For "a,b" the first pass takes position 0 to the comma at 1 and moves on to 2. The second
  // finds no comma, so min turns npos into the length 3, and the next start of 4 ends the loop. An
  // empty list makes one pass and hands AddFault an empty string.
  for (std::size_t at = 0; at <= faults.size();) {
    const std::size_t comma = std::min(faults.find(',', at), faults.size());
    std::string error;
    // An expectation, not an assertion: the function returns a value, and a misspelt fault fails
    // the test without hiding mistakes later in the list.
    EXPECT_TRUE(AddFault(faults.substr(at, comma - at), plan, error)) << error;
    at = comma + 1;
  }
  return plan;
}

// A chip without flash times, whose host is gone soon after it closed the port.
SimOptions QuickChip() {
  SimOptions options;
  options.erase_time = Nanos{0};
  options.block_time = Nanos{0};
  // Has to be longer than the gap when a host closes the port and reopens it within a run, yet it
  // is also the time every run that ends with kHostLeft has to wait.
  options.reopen_grace = 100ms;
  return options;
}

SimOptions OptionsFor(const FaultRun& fault_run) {
  SimOptions options = QuickChip();
  options.faults = PlanOf(fault_run.faults);
  return options;
}

class SimulatorFault : public ::testing::TestWithParam<FaultRun> {};

// Runs one row of the table from start to report.
TEST_P(SimulatorFault, MisbehavesAsToldAndRecordsBothDirections) {
  const FaultRun& c = GetParam();
  Simulator simulator(OptionsFor(c));
  std::string error;
  ASSERT_TRUE(simulator.Start(error)) << error;
  const std::string first_path = simulator.SlavePath();

  HostScript script = ScriptFor(kImage);
  script.max_probes = c.max_probes;
  script.hang_up_after_block = c.hang_up_after_block;
  // Bounds how long the host waits for an answer that never comes, so that the rows with a missing
  // acknowledgement end quickly.
  script.reply_wait = 300ms;
  const HostOutcome host = DriveHost(first_path, script);
  EXPECT_EQ(host.stop, c.host_stop);

  // A run abandoned by the host ends only once the port has been closed for the grace time, so the
  // report arrives some time after DriveHost has returned.
  const std::optional<RunReport> run = simulator.WaitForRunEnd(10s);
  // The report is dereferenced below, so the test must stop here if there is none.
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->end, c.run_end);
  EXPECT_EQ(run->image, FirstBlocks(c.image_blocks));
  const TraceComparison comparison = CompareTraces(c.expected().transcript(), run->transcript);
  EXPECT_TRUE(comparison.same) << comparison.difference;
}

INSTANTIATE_TEST_SUITE_P(Faults, SimulatorFault, ::testing::ValuesIn(kFaultRuns),
                         [](const ::testing::TestParamInfo<FaultRun>& info) {
                           return std::string(info.param.name);
                         });

// The table test compares what was sent; this one looks at when. The limit is only a lower one, so
// a slow machine can lengthen the gap without failing the test.
TEST(SimulatorFaultTiming, ALateAnswerComesAfterTheHostsReadGaveUp) {
  SimOptions options = OptionsFor(FaultRunNamed("LateAnswer"));
  Simulator simulator(options);
  std::string error;
  ASSERT_TRUE(simulator.Start(error)) << error;
  // One byte is enough, since only the detection at the start of the run is timed.
  HostScript script = ScriptFor(TestImage(1));
  ASSERT_EQ(DriveHost(simulator.SlavePath(), script).stop, HostStop::kDone);
  const std::optional<RunReport> run = simulator.WaitForRunEnd(10s);
  ASSERT_TRUE(run.has_value());
  // Entry 0 is the probe and entry 1 the chip's code. Both must exist before their times are
  // subtracted.
  ASSERT_GE(run->transcript.size(), 2u);
  // 10 ms late on top of two byte times: well past the tool's 3 ms read.
  EXPECT_GE(run->transcript[1].time_us - run->transcript[0].time_us, 12000);
}

TEST(SimulatorFaultHangUp, ServesTheNextRunOnANewDevice) {
  SimOptions options = OptionsFor(FaultRunNamed("HangUpAfterBlock"));
  Simulator simulator(options);
  std::string error;
  ASSERT_TRUE(simulator.Start(error)) << error;
  const std::string first_path = simulator.SlavePath();
  HostScript script = ScriptFor(kImage);
  // The host has to be told as well, or it would take the hang-up for a failure at the following
  // step.
  script.hang_up_after_block = 1;
  ASSERT_EQ(DriveHost(first_path, script).stop, HostStop::kHungUp);
  // Waiting for the report comes before asking for the path again: until then SlavePath() could
  // still name the device that was hung up.
  ASSERT_TRUE(simulator.WaitForRunEnd(10s).has_value());

  // The new device is up once the run is reported; it may have the old name back.
  const std::string second_path = simulator.SlavePath();
  script.image = TestImage(100);  // one block: the hang-up after block 1 never comes
  // The fault plan stays in force for this run too, so the host's expectation is dropped along
  // with the shorter image.
  script.hang_up_after_block.reset();
  EXPECT_EQ(DriveHost(second_path, script).stop, HostStop::kDone);
  const std::optional<RunReport> second = simulator.WaitForRunEnd(10s);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->end, RunEnd::kFinished);
  // The report names the device its run was served on, which must be the one the host opened and
  // not the first.
  EXPECT_EQ(second->slave_path, second_path);
}

ExpectedTrace NoisyDetection() {
  return std::move(ExpectedTrace().Probes().Chip(0xFF).Chip(0x5A).Code());
}

// What one run in a series should come to; the simulator and its options are shared by all of
// them.
struct AimedRun {
  std::uint32_t number;
  HostStop host_stop;
  RunEnd run_end;
  std::size_t image_blocks;
  std::function<ExpectedTrace()> expected;
};

// Every run's fault and the one aimed at run 2 both apply there; runs 1 and 3 have only the
// former. The host waits for each run's end before it starts the next, so that the runs' limits
// do not depend on the machine's speed.
TEST(SimulatorAimedFault, FailsTheAimedRunOnly) {
  SimOptions options = QuickChip();
  options.faults = PlanOf("noise-before-code");
  // The key is the run's number. This plan is added to options.faults for that run and does not
  // replace it, so run 2 has the noise as well as the refused erase.
  options.run_faults = {{2, PlanOf("erase-bad-status")}};
  Simulator simulator(options);
  std::string error;
  ASSERT_TRUE(simulator.Start(error)) << error;

  const AimedRun kRuns[] = {
      {1, HostStop::kDone, RunEnd::kFinished, 3,
       [] { return std::move(NoisyDetection().Erase().Blocks(kImage).Finish()); }},
      {2, HostStop::kEraseStatus, RunEnd::kHostLeft, 0,
       [] { return std::move(NoisyDetection().Erase(0x00)); }},
      {3, HostStop::kDone, RunEnd::kFinished, 3,
       [] { return std::move(NoisyDetection().Erase().Blocks(kImage).Finish()); }},
  };
  for (const AimedRun& expected : kRuns) {
    SCOPED_TRACE("run " + std::to_string(expected.number));
    // The path is asked for afresh in each round and not kept from the first.
    EXPECT_EQ(DriveHost(simulator.SlavePath(), ScriptFor(kImage)).stop, expected.host_stop);
    // Takes this run's report before the next begins, so that the numbers stay in step with the
    // rows.
    const std::optional<RunReport> run = simulator.WaitForRunEnd(10s);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->number, expected.number);
    EXPECT_EQ(run->end, expected.run_end);
    EXPECT_EQ(run->image, FirstBlocks(expected.image_blocks));
    const TraceComparison comparison =
        CompareTraces(expected.expected().transcript(), run->transcript);
    EXPECT_TRUE(comparison.same) << comparison.difference;
  }
}

// No run has the number 0: a plan for it would never be served.
TEST(SimulatorAimedFault, RefusesToStartWithFaultsAimedAtRunZero) {
  SimOptions options = QuickChip();
  // The plan itself is valid; only the number it is filed under is wrong, so the refusal has to
  // come from Start.
  options.run_faults = {{0, PlanOf("silent")}};
  Simulator simulator(options);
  std::string error;
  EXPECT_FALSE(simulator.Start(error));
  EXPECT_NE(error.find("run 0"), std::string::npos) << error;
  // A refused start must leave nothing running.
  EXPECT_FALSE(simulator.Serving());
}

}  // namespace
}  // namespace velmora::sim
