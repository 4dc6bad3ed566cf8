// The wire model over a real pseudo-terminal, to an order of magnitude: each bound leaves room
// for a busy machine, and only the lower ones, which the model guarantees, are tight.
#include <gtest/gtest.h>

#include <numeric>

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

}  // namespace
}  // namespace velmora::sim
