// The wire model over a real pseudo-terminal, to an order of magnitude: each bound leaves room
// for a busy machine, and only the lower ones, which the model guarantees, are tight.
#include <gtest/gtest.h>

#include <numeric>
#include <thread>

#include "scripted_host.h"
#include "sim/simulator.h"

namespace velmora::sim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::HostReadResult;
using testing::ScriptedHost;

class WireTiming : public ::testing::Test {
 protected:
  void Start(SimOptions options) {
    options.reopen_grace = 100ms;
    simulator_ = std::make_unique<Simulator>(std::move(options));
    std::string error;
    ASSERT_TRUE(simulator_->Start(error)) << error;
    ASSERT_TRUE(host_.Open(simulator_->SlavePath()));
  }

  // Writes `bytes` and waits for one byte back; returns how long that took.
  Clock::duration Exchange(const std::vector<std::uint8_t>& bytes, std::uint8_t answer) {
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(host_.Write(bytes));
    const testing::HostRead read = host_.Read(5s);
    EXPECT_EQ(read.result, HostReadResult::kByte);
    EXPECT_EQ(read.value, answer);
    return Clock::now() - start;
  }

  Clock::duration Block() {
    std::vector<std::uint8_t> block(128, 0x11);
    const std::uint32_t sum = 128 * 0x11;
    block.insert(block.begin(), 0x80);
    block.push_back(static_cast<std::uint8_t>(sum >> 8));
    block.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    EXPECT_LT(Exchange({0xC2}, 0x5A), 1s);
    return Exchange(block, 0xA5);
  }

  std::unique_ptr<Simulator> simulator_;
  ScriptedHost host_;
};

TEST_F(WireTiming, AProbeIsAnsweredAfterTwoByteTimesAt9600) {
  Start({});
  const Clock::duration took = Exchange({0x00}, 0x73);
  EXPECT_GE(took, 2000us);  // 1.04 ms in, 1.04 ms out
  EXPECT_LT(took, 1s);
}

TEST_F(WireTiming, AdapterLatencyHoldsEveryAnswerBack) {
  SimOptions options;
  options.adapter_latency = 16ms;
  Start(options);
  const Clock::duration took = Exchange({0x00}, 0x73);
  EXPECT_GE(took, 18ms);
  EXPECT_LT(took, 2s);
}

TEST_F(WireTiming, EraseTakesTheChipsEraseTime) {
  SimOptions options;
  options.erase_time = 150ms;
  Start(options);
  ASSERT_LT(Exchange({0x00}, 0x73), 1s);
  const Clock::time_point start = Clock::now();
  EXPECT_LT(Exchange({0xC1}, 0x5A), 100ms);
  EXPECT_EQ(host_.Read(5s).value, 0xA5);
  const Clock::duration took = Clock::now() - start;
  EXPECT_GE(took, 150ms);
  EXPECT_LT(took, 3s);
}

TEST_F(WireTiming, ABlockTakesItsBytesAt9600) {
  SimOptions options;
  options.baud_code = 0x09;  // the run stays at 9600: 1.04 ms a byte
  options.block_time = Nanos{0};
  Start(options);
  ASSERT_LT(Exchange({0x00}, 0x09), 1s);
  const Clock::duration took = Block();
  EXPECT_GE(took, 137ms);  // 131 bytes in, the status out
  EXPECT_LT(took, 3s);
}

TEST_F(WireTiming, ABlockTakesItsBytesAt115200PlusTheFlashTime) {
  SimOptions options;
  options.block_time = 20ms;
  Start(options);
  ASSERT_LT(Exchange({0x00}, 0x73), 1s);
  const Clock::duration took = Block();
  EXPECT_GE(took, 31ms);  // 132 bytes of 86.8 us, and the chip writing the block
  EXPECT_LT(took, 2s);
}

// The tool's own detection: a probe, a 3 ms read, the next probe. A code that misses its read
// is taken by a later one; the probes still on the line when the chip switched are ignored.
class ToolProbeLoop : public WireTiming, public ::testing::WithParamInterface<int> {
 protected:
  // Probes until a baud code comes; the number of probes sent, 0 when none came.
  int ProbeLikeTheTool() {
    for (int probe = 1; probe <= 600; ++probe) {
      EXPECT_TRUE(host_.WriteByte(0x00));
      const testing::HostRead read = host_.Read(3ms);
      if (read.result == HostReadResult::kByte && read.value == 0x73) return probe;
    }
    return 0;
  }
};

TEST_P(ToolProbeLoop, FindsTheChipAndTheRunGoesOn) {
  SimOptions options;
  options.adapter_latency = std::chrono::milliseconds(GetParam());
  Start(options);
  const int probes = ProbeLikeTheTool();
  EXPECT_GT(probes, 0);
  std::this_thread::sleep_for(100ms);
  EXPECT_LT(Exchange({0xC3}, 0x5A), 1s);
  const std::optional<RunReport> run = simulator_->WaitForRunEnd(5s);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->end, RunEnd::kFinished);
  EXPECT_EQ(static_cast<int>(run->transcript.size()), probes + 3);
}

INSTANTIATE_TEST_SUITE_P(LatencyMs, ToolProbeLoop, ::testing::Values(0, 16));

}  // namespace
}  // namespace velmora::sim
