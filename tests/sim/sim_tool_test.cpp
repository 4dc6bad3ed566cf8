// velmora-sim itself: its command line, one run served through a link, and a fixture of chips
// served through a link each.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <future>
#include <sstream>
#include <thread>

#include "expected_trace.h"
#include "host_driver.h"
#include "sim/fault_plan.h"
#include "sim/trace_compare.h"
#include "sim/trace_format.h"
#include "support/background_process.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace velmora::sim {
namespace {

using namespace std::chrono_literals;
using testing::DriveHost;
using testing::ExpectedTrace;
using testing::HostOutcome;
using testing::HostStop;
using testing::ScriptFor;
using velmora::testing::BackgroundProcess;
using velmora::testing::ProcessResult;
using velmora::testing::RunProcess;
using velmora::testing::TempDir;

// The names searched for come from FaultSyntaxTable(), so a fault added to that table without a
// mention in the help text fails here with no edit to the test.
TEST(SimTool, HelpListsEveryFault) {
  const ProcessResult result = RunProcess({VELMORA_SIM_EXE, "--help"});
  EXPECT_EQ(result.exit_code, 0);
  for (const FaultSyntax& fault : FaultSyntaxTable()) {
    EXPECT_NE(result.out.find(std::string(fault.name)), std::string::npos) << fault.name;
  }
  EXPECT_NE(result.out.find("--link"), std::string::npos);
}

// The parameter is the argument list without the program's own name, which the test body puts in
// front.
class SimToolUsage : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(SimToolUsage, RefusesWithExitCode2) {
  std::vector<std::string> argv{VELMORA_SIM_EXE};
  argv.insert(argv.end(), GetParam().begin(), GetParam().end());
  const ProcessResult result = RunProcess(argv);
  // The message on stderr is shown on a mismatch, because the exit code alone would not tell which
  // refusal, or which crash, took place.
  EXPECT_EQ(result.exit_code, 2) << result.err;
  EXPECT_FALSE(result.err.empty());
}

// Each row fails for its own reason: block-no-ack lacks the number it is given elsewhere as
// block-no-ack=1, and 0x42 is a well-formed number that is still refused as a baud code. The
// vectors carry no name, so the cases are numbered by position, and inserting a row in the middle
// renames those after it.
INSTANTIATE_TEST_SUITE_P(Arguments, SimToolUsage,
                         ::testing::Values(std::vector<std::string>{"--fault", "melt"},
                                           std::vector<std::string>{"--fault", "block-no-ack"},
                                           std::vector<std::string>{"--baud-code", "0x42"},
                                           std::vector<std::string>{"--baud-code", "fast"},
                                           std::vector<std::string>{"--latency-ms", "-3"},
                                           std::vector<std::string>{"--unknown"},
                                           std::vector<std::string>{"extra"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& info) {
                           return "Case" + std::to_string(info.index);
                         });

// One refused command line. The name becomes part of the gtest case name, so it must be unique and
// consist of letters, digits and underscores.
struct RefusedLine {
  const char* name;
  std::vector<std::string> arguments;
  const char* says;  // found in the message on stderr
};

class SimToolFixtureUsage : public ::testing::TestWithParam<RefusedLine> {};

// Refused before any chip starts: no link is left behind, and the message names the culprit.
TEST_P(SimToolFixtureUsage, RefusesWithExitCode2AndMakesNoLink) {
  // The simulator is run with this fresh directory as its working directory, so the relative links
  // in the table resolve inside it and the final check for "ports" cannot be upset by another
  // test.
  const TempDir dir;
  std::vector<std::string> argv{VELMORA_SIM_EXE};
  argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const ProcessResult result = RunProcess(argv, dir.path());
  EXPECT_EQ(result.exit_code, 2) << result.err;
  // Only a part of the message has to match, so the rows quote the words that identify the culprit
  // and leave the rest free to change.
  EXPECT_NE(result.err.find(GetParam().says), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty()) << result.out;
  // The check is on the directory, not just on a link in it: a refused command line must not even
  // have created "ports".
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ports"));
}

// A chip is named after the last component of its link, so ports/COM1 and other/COM1 clash
// although the paths differ, and "ports/" yields no name at all. In a list of faults the message
// quotes only the entry at fault: for silent@COM1:1,finish-no-ack@COM2 it is the second. Runs
// count from 1, which makes run 0 an error.
const RefusedLine kRefusedLines[] = {
    {"TwoLinksOfOneName",
     {"--link", "ports/COM1", "--link", "other/COM1"},
     "--link ports/COM1 and --link other/COM1 both name a chip COM1"},
    {"TheSameLinkTwice", {"--link", "ports/COM1", "--link", "ports/COM1"}, "both name a chip COM1"},
    {"AFixtureLinkWithoutAName", {"--link", "ports/COM1", "--link", "ports/"}, "--link ports/:"},
    {"AFaultAimedAtAnUnknownChip",
     {"--link", "ports/COM1", "--link", "ports/COM2", "--fault", "erase-bad-status@COM3:2"},
     "--fault erase-bad-status@COM3:2: no --link names a chip COM3"},
    {"AFaultAimedAtAChipWithoutLinks", {"--fault", "silent@COM1"}, "no --link names a chip COM1"},
    {"AFaultAimedInAList",
     {"--link", "ports/COM1", "--fault", "silent@COM1:1,finish-no-ack@COM2"},
     "--fault finish-no-ack@COM2: no --link names a chip COM2"},
    {"RunZero", {"--link", "ports/COM1", "--fault", "silent@COM1:0"}, "'0' is no run"},
    {"AnAimWithoutAChip", {"--link", "ports/COM1", "--fault", "silent@:2"}, "names no chip"},
    {"TwoLinksAfterOneOption",
     {"--link", "ports/COM1", "ports/COM2"},
     "The following argument was not expected: ports/COM2"},
};

INSTANTIATE_TEST_SUITE_P(Arguments, SimToolFixtureUsage, ::testing::ValuesIn(kRefusedLines),
                         [](const ::testing::TestParamInfo<RefusedLine>& info) {
                           return std::string(info.param.name);
                         });

TEST(SimTool, HelpTellsHowToAimAFault) {
  const ProcessResult result = RunProcess({VELMORA_SIM_EXE, "--help"});
  EXPECT_EQ(result.exit_code, 0);
  // The blank at the end of "FAULT@CHIP " matters: without it the text would also be found inside
  // "FAULT@CHIP:RUN", and the form without a run could vanish from the help unnoticed.
  for (const char* text : {"FAULT@CHIP ", "FAULT@CHIP:RUN", "image-COM2.bin"}) {
    EXPECT_NE(result.out.find(text), std::string::npos) << text;
  }
}

// Waits until the link is there or the simulator has already ended.
bool WaitForLink(const std::filesystem::path& link, std::future<ProcessResult>& simulator) {
  // 500 tries of 10 ms each give the simulator about 5 s to come up.
  for (int tries = 0; tries < 500; ++tries) {
    // exists() follows the link, so this is true only when the device behind it is there as well.
    if (std::filesystem::exists(link)) return true;
    // The wait on the future is also the pause between two looks. It leaves the result in place,
    // so the caller can still fetch it with get() to show why the simulator ended early.
    if (simulator.wait_for(10ms) == std::future_status::ready) return false;
  }
  return false;
}

// Runs the tool as a separate process, plays the host against its link, then checks what a user
// would see: the lines printed, the link gone, the image file and the trace file.
TEST(SimTool, ServesOneRunThroughALinkAndWritesImageAndTrace) {
  const TempDir dir;
  // RunProcess returns only when the process has ended, so it runs on a thread of its own while
  // this one plays the host. The lambda borrows dir; the future is declared after dir and its
  // destructor waits for the task, so the directory outlives the process.
  std::future<ProcessResult> simulator = std::async(std::launch::async, [&dir] {
    return RunProcess({VELMORA_SIM_EXE, "--link", "ports/COM1", "--erase-ms", "0", "--block-ms",
                       "0", "--image-out", "image.bin", "--trace", "run.trace"},
                      dir.path());
  });
  const std::filesystem::path link = dir.path() / "ports" / "COM1";
  // A future gives up its value only once. The text after << is evaluated only when the assertion
  // fails, so on success the get() further down is the first.
  ASSERT_TRUE(WaitForLink(link, simulator)) << simulator.get().err;

  // 200 bytes make one full block of 128 and a tail of 72, hence the "2 blocks, 200 bytes" in the
  // summary below.
  const std::vector<std::uint8_t> image = testing::TestImage(200);
  EXPECT_EQ(testing::DriveHost(link.string(), testing::ScriptFor(image)).stop,
            testing::HostStop::kDone);
  // This waits for the process to end. Only then are the output and both files complete, and only
  // then can the link be expected to be gone.
  const ProcessResult result = simulator.get();
  EXPECT_EQ(result.exit_code, 0) << result.err;

  std::istringstream lines(result.out);
  std::string device, link_line, chip_line, summary;
  std::getline(lines, device);
  std::getline(lines, link_line);
  std::getline(lines, chip_line);
  std::getline(lines, summary);
  // rfind with position 0 can match only at the very start, so comparing with 0 means "begins
  // with". The device's number differs from run to run and is left open.
  EXPECT_EQ(device.rfind("/dev/", 0), 0u) << device;
  EXPECT_EQ(link_line, "ports/COM1 -> " + device);
  EXPECT_EQ(chip_line, "chip: baud code 0x73 (115200 baud), faults: none");
  // The comparison stops at "0x", so whatever the line says after that is not checked here.
  EXPECT_EQ(summary.rfind("run 1 finished: 115200 baud, 2 blocks, 200 bytes, sum 0x", 0), 0u)
      << summary;
  // symlink_status looks at the link itself. A plain exists(link) would follow it and call a
  // dangling link gone, although it was left behind.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));

  EXPECT_EQ(velmora::testing::ReadFileBytes(dir.path() / "image.bin"), image);
  const std::vector<std::uint8_t> trace_bytes =
      velmora::testing::ReadFileBytes(dir.path() / "run.trace");
  Transcript trace;
  std::string error;
  ASSERT_TRUE(ParseTrace(std::string(trace_bytes.begin(), trace_bytes.end()), trace, error))
      << error;
  // The image is compared with the bytes sent, but the trace with a transcript built step by step,
  // so a missing, extra or reordered byte in either direction shows up.
  const TraceComparison comparison = CompareTraces(
      testing::ExpectedTrace().Probes().Code().Erase().Blocks(image).Finish().transcript(), trace);
  EXPECT_TRUE(comparison.same) << comparison.difference;
}

// The parser's message is dropped and only success is returned, because WaitForTraceFile calls
// this again and again and treats a failure as "not yet".
[[nodiscard]] bool ReadTraceFile(const std::filesystem::path& path, Transcript& trace) {
  const std::vector<std::uint8_t> bytes = velmora::testing::ReadFileBytes(path);
  std::string error;
  return ParseTrace(std::string(bytes.begin(), bytes.end()), trace, error);
}

// A macro rather than a function, so that a failure is reported at the caller's line and the
// ASSERT leaves the test itself, which therefore has to return void. The path may be evaluated
// several times, and the arguments are expanded where trace and comparison are already declared,
// so they must not use variables of those names.
#define EXPECT_TRACE_FILE(expected, path)                                             \
  do {                                                                                \
    Transcript trace;                                                                 \
    ASSERT_TRUE(ReadTraceFile((path), trace)) << (path);                              \
    const TraceComparison comparison = CompareTraces((expected).transcript(), trace); \
    EXPECT_TRUE(comparison.same) << (path) << ": " << comparison.difference;          \
  } while (false)

// The lines of a fixture's output about one chip, without its name.
std::vector<std::string> LinesOf(const std::string& out, const std::string& chip) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  // The colon and blank belong to the prefix, so that COM1 does not also collect the lines of a
  // chip called COM10. "COM1: chip: baud code" comes back as "chip: baud code".
  const std::string prefix = chip + ": ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  }
  return lines;
}

// Counts newline characters, so a last line without one is not included.
std::size_t LineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The chain of calls works on a temporary. std::move lets the returned object take over its
// contents while the temporary still exists, instead of copying them.
ExpectedTrace WholeRun(const std::vector<std::uint8_t>& image) {
  return std::move(ExpectedTrace().Probes().Code().Erase().Blocks(image).Finish());
}

// The transcript ends with the status 0x00, because the host gives up there and sends no block.
ExpectedTrace RefusedErase() {
  return std::move(ExpectedTrace().Probes().Code().Erase(0x00));
}

// Two sockets programmed at once: each chip has its device, its link, its files and its lines;
// the fault aimed at COM2 leaves COM1 alone. Without --forever each serves one run, and the
// simulator ends once both have.
TEST(SimTool, ServesARunOnEachChipOfAFixture) {
  const TempDir dir;
  std::future<ProcessResult> simulator = std::async(std::launch::async, [&dir] {
    return RunProcess({VELMORA_SIM_EXE, "--link", "ports/COM1", "--link", "ports/COM2",
                       "--erase-ms", "0", "--block-ms", "0", "--fault", "erase-bad-status@COM2:1",
                       "--image-out", "image.bin", "--trace", "trace"},
                      dir.path());
  });
  const std::filesystem::path com1 = dir.path() / "ports" / "COM1";
  const std::filesystem::path com2 = dir.path() / "ports" / "COM2";
  // One simulator serves both links, and both must be there before either host starts. If the
  // first wait fails, the second is skipped.
  ASSERT_TRUE(WaitForLink(com1, simulator) && WaitForLink(com2, simulator)) << simulator.get().err;

  const std::vector<std::uint8_t> image = testing::TestImage(200);
  // The second host runs on its own thread so that both chips are busy at the same time. It
  // borrows com2 and image, which is fine because second.get() waits for it before they go out of
  // scope.
  std::future<HostOutcome> second =
      std::async(std::launch::async, [&] { return DriveHost(com2.string(), ScriptFor(image)); });
  EXPECT_EQ(DriveHost(com1.string(), ScriptFor(image)).stop, HostStop::kDone);
  EXPECT_EQ(second.get().stop, HostStop::kEraseStatus);
  const ProcessResult result = simulator.get();
  EXPECT_EQ(result.exit_code, 0) << result.err;

  // Every line is some chip's, in the order each chip said them.
  const std::vector<std::string> first_lines = LinesOf(result.out, "COM1");
  const std::vector<std::string> second_lines = LinesOf(result.out, "COM2");
  // A line without a chip's prefix would be in neither list, so the two sizes would add up to less
  // than the number of lines.
  EXPECT_EQ(first_lines.size() + second_lines.size(), LineCount(result.out)) << result.out;
  // Device, link, chip and one summary. These are assertions rather than expectations because the
  // lines are then indexed up to 3.
  ASSERT_EQ(first_lines.size(), 4u) << result.out;
  ASSERT_EQ(second_lines.size(), 4u) << result.out;
  EXPECT_EQ(first_lines[0].rfind("/dev/", 0), 0u) << first_lines[0];
  EXPECT_NE(first_lines[0], second_lines[0]);
  EXPECT_EQ(first_lines[1], "ports/COM1 -> " + first_lines[0]);
  EXPECT_EQ(second_lines[1], "ports/COM2 -> " + second_lines[0]);
  EXPECT_EQ(first_lines[2], "chip: baud code 0x73 (115200 baud), faults: none");
  // Faults that apply to every run stand before the semicolon, and those aimed at a run follow it
  // under that run's number.
  EXPECT_EQ(second_lines[2],
            "chip: baud code 0x73 (115200 baud), faults: none; run 1: erase-bad-status");
  EXPECT_EQ(first_lines[3].rfind("run 1 finished: 115200 baud, 2 blocks, 200 bytes, sum 0x", 0), 0u)
      << first_lines[3];
  // The host closed the port after the bad erase status, so no block arrived and the sum is that
  // of no bytes. The simulator still exits with 0: a run that fails as told is no error of the
  // tool.
  EXPECT_EQ(second_lines[3].rfind(
                "run 1 ended: the host closed the port: 115200 baud, 0 blocks, 0 bytes, sum "
                "0x0000",
                0),
            0u)
      << second_lines[3];
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(com1)));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(com2)));

  // Each chip's files, its name before the extension; none under the names given.
  EXPECT_EQ(velmora::testing::ReadFileBytes(dir.path() / "image-COM1.bin"), image);
  // COM2 never received a block, yet its image file is written. That it exists is checked apart
  // from its being empty.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "image-COM2.bin"));
  EXPECT_TRUE(velmora::testing::ReadFileBytes(dir.path() / "image-COM2.bin").empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "image.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "trace"));
  // The name given has no extension, so the chip's name simply goes at the end: "trace" becomes
  // "trace-COM1".
  EXPECT_TRACE_FILE(WholeRun(image), dir.path() / "trace-COM1");
  EXPECT_TRACE_FILE(RefusedErase(), dir.path() / "trace-COM2");
}

// Waits until the trace file holds `expected`: the chip writes it once the run has ended.
[[nodiscard]] bool WaitForTraceFile(const std::filesystem::path& path,
                                    const ExpectedTrace& expected) {
  // 1000 tries with pauses of 10 ms wait for at least 10 s before giving up.
  for (int tries = 0; tries < 1000; ++tries) {
    // A new transcript for each try, so that nothing a failed parse left behind can mix with the
    // next reading.
    Transcript trace;
    // A file that does not parse or holds another run's trace counts as "not yet". With --forever
    // the file for COM2 can first hold its finished run 1, and only later the refused run 2.
    if (ReadTraceFile(path, trace) && CompareTraces(expected.transcript(), trace).same) {
      return true;
    }
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// Waits until the link is there; false after a generous while.
[[nodiscard]] bool WaitForLinkOf(const std::filesystem::path& link) {
  for (int tries = 0; tries < 500 && !std::filesystem::exists(link); ++tries)
    std::this_thread::sleep_for(10ms);
  // Looks once more after the loop, so that a link that appeared during the last pause still
  // counts.
  return std::filesystem::exists(link);
}

// With --forever every chip serves run after run and counts its own runs: the fault aimed at
// COM2's second run is served there, after COM1's first and COM2's first; SIGINT ends them all.
TEST(SimTool, AFixtureServesUntilInterruptedCountingEachChipsRuns) {
  const TempDir dir;
  // RunProcess would give no way to reach the process while it runs. This one has to be signalled,
  // since with --forever it does not end by itself.
  BackgroundProcess simulator(
      {VELMORA_SIM_EXE, "--forever", "--link", "ports/COM1", "--link", "ports/COM2", "--erase-ms",
       "0", "--block-ms", "0", "--fault", "erase-bad-status@COM2:2", "--trace", "trace"},
      dir.path());
  const std::filesystem::path com1 = dir.path() / "ports" / "COM1";
  const std::filesystem::path com2 = dir.path() / "ports" / "COM2";
  ASSERT_TRUE(WaitForLinkOf(com1) && WaitForLinkOf(com2));

  const std::vector<std::uint8_t> image = testing::TestImage(100);
  // The three runs go one after another, and the second one on COM2 uses the same link as the
  // first, so the link has to go on leading to a working device between runs.
  EXPECT_EQ(DriveHost(com1.string(), ScriptFor(image)).stop, HostStop::kDone);
  EXPECT_EQ(DriveHost(com2.string(), ScriptFor(image)).stop, HostStop::kDone);
  EXPECT_EQ(DriveHost(com2.string(), ScriptFor(image)).stop, HostStop::kEraseStatus);
  // The refused run ends once the host has stayed away a while; then its trace is written.
  ASSERT_TRUE(WaitForTraceFile(dir.path() / "trace-COM2", RefusedErase()));
  // The signal is sent only after the trace has shown that run 2 is over. Sent earlier, it could
  // cut that run short, and the last summary would then give another reason for its end.
  simulator.Signal(SIGINT);
  const ProcessResult result = simulator.Wait(10s);
  EXPECT_EQ(result.exit_code, 0) << result.err;

  const std::vector<std::string> first_lines = LinesOf(result.out, "COM1");
  const std::vector<std::string> second_lines = LinesOf(result.out, "COM2");
  ASSERT_EQ(first_lines.size(), 4u) << result.out;
  // Three opening lines and two summaries: the device, link and chip lines are not repeated for
  // the second run.
  ASSERT_EQ(second_lines.size(), 5u) << result.out;
  EXPECT_EQ(first_lines[3].rfind("run 1 finished: ", 0), 0u) << first_lines[3];
  EXPECT_EQ(second_lines[3].rfind("run 1 finished: ", 0), 0u) << second_lines[3];
  EXPECT_EQ(second_lines[4].rfind("run 2 ended: the host closed the port: ", 0), 0u)
      << second_lines[4];
  EXPECT_TRACE_FILE(WholeRun(image), dir.path() / "trace-COM1");
  // An interrupt has to clear the links away just as a normal end does.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(com1)));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(com2)));
}

}  // namespace
}  // namespace velmora::sim
