// velmora-sim itself: its command line, and one run served through a link.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "expected_trace.h"
#include "host_driver.h"
#include "sim/fault_plan.h"
#include "sim/trace_compare.h"
#include "sim/trace_format.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace velmora::sim {
namespace {

using namespace std::chrono_literals;
using velmora::testing::ProcessResult;
using velmora::testing::RunProcess;
using velmora::testing::TempDir;

TEST(SimTool, HelpListsEveryFault) {
  const ProcessResult result = RunProcess({VELMORA_SIM_EXE, "--help"});
  EXPECT_EQ(result.exit_code, 0);
  for (const FaultSyntax& fault : FaultSyntaxTable()) {
    EXPECT_NE(result.out.find(std::string(fault.name)), std::string::npos) << fault.name;
  }
  EXPECT_NE(result.out.find("--link"), std::string::npos);
}

class SimToolUsage : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(SimToolUsage, RefusesWithExitCode2) {
  std::vector<std::string> argv{VELMORA_SIM_EXE};
  argv.insert(argv.end(), GetParam().begin(), GetParam().end());
  const ProcessResult result = RunProcess(argv);
  EXPECT_EQ(result.exit_code, 2) << result.err;
  EXPECT_FALSE(result.err.empty());
}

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

// Waits until the link is there or the simulator has already ended.
bool WaitForLink(const std::filesystem::path& link, std::future<ProcessResult>& simulator) {
  for (int tries = 0; tries < 500; ++tries) {
    if (std::filesystem::exists(link)) return true;
    if (simulator.wait_for(10ms) == std::future_status::ready) return false;
  }
  return false;
}

TEST(SimTool, ServesOneRunThroughALinkAndWritesImageAndTrace) {
  const TempDir dir;
  std::future<ProcessResult> simulator = std::async(std::launch::async, [&dir] {
    return RunProcess({VELMORA_SIM_EXE, "--link", "ports/COM1", "--erase-ms", "0", "--block-ms",
                       "0", "--image-out", "image.bin", "--trace", "run.trace"},
                      dir.path());
  });
  const std::filesystem::path link = dir.path() / "ports" / "COM1";
  ASSERT_TRUE(WaitForLink(link, simulator)) << simulator.get().err;

  const std::vector<std::uint8_t> image = testing::TestImage(200);
  EXPECT_EQ(testing::DriveHost(link.string(), testing::ScriptFor(image)).stop,
            testing::HostStop::kDone);
  const ProcessResult result = simulator.get();
  EXPECT_EQ(result.exit_code, 0) << result.err;

  std::istringstream lines(result.out);
  std::string device, link_line, chip_line, summary;
  std::getline(lines, device);
  std::getline(lines, link_line);
  std::getline(lines, chip_line);
  std::getline(lines, summary);
  EXPECT_EQ(device.rfind("/dev/", 0), 0u) << device;
  EXPECT_EQ(link_line, "ports/COM1 -> " + device);
  EXPECT_EQ(chip_line, "chip: baud code 0x73 (115200 baud), faults: none");
  EXPECT_EQ(summary.rfind("run 1 finished: 115200 baud, 2 blocks, 200 bytes, sum 0x", 0), 0u)
      << summary;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));

  EXPECT_EQ(velmora::testing::ReadFileBytes(dir.path() / "image.bin"), image);
  const std::vector<std::uint8_t> trace_bytes =
      velmora::testing::ReadFileBytes(dir.path() / "run.trace");
  Transcript trace;
  std::string error;
  ASSERT_TRUE(ParseTrace(std::string(trace_bytes.begin(), trace_bytes.end()), trace, error))
      << error;
  const TraceComparison comparison = CompareTraces(
      testing::ExpectedTrace().Probes().Code().Erase().Blocks(image).Finish().transcript(), trace);
  EXPECT_TRUE(comparison.same) << comparison.difference;
}

}  // namespace
}  // namespace velmora::sim
