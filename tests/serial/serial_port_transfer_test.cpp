#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <thread>

#include "pty_port_test.h"
#include "serial/line_settings.h"
#include "serial/pause.h"
#include "support/thread_cpu_time.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::Milliseconds;
using testing::PtyPortTest;
using testing::ThreadCpuTime;
using testing::TimeOf;

using SerialPortTransferTest = PtyPortTest;

// Control characters that a terminal in its default mode would act on: signals, end of file,
// CR/NL translation, XON/XOFF, erase; plus NUL and bytes with the eighth bit set.
const std::vector<std::uint8_t> kAwkwardBytes = {0x00, 0x03, 0x04, 0x0A, 0x0D, 0x11, 0x13,
                                                 0x15, 0x1A, 0x1C, 0x7F, 0x80, 0xA5, 0xFF};

TEST_F(SerialPortTransferTest, EveryByteValuePassesUnchangedBothWays) {
  ASSERT_TRUE(OpenCom1(9600, 1000));
  pty_.Send(kAwkwardBytes);
  for (std::uint8_t sent : kAwkwardBytes) {
    std::uint8_t got = 0;
    ASSERT_TRUE(port_.ReadComByte(got)) << port_.LastError().Describe();
    EXPECT_EQ(got, sent);
  }
  // Nothing was echoed back down the line.
  EXPECT_TRUE(pty_.Receive(1, 50ms).empty());

  ASSERT_TRUE(port_.WriteComBlock(kAwkwardBytes.data(), kAwkwardBytes.size()));
  EXPECT_EQ(pty_.Receive(kAwkwardBytes.size()), kAwkwardBytes);
}

TEST_F(SerialPortTransferTest, ReadGivesUpAfterTPlusOneMilliseconds) {
  ASSERT_TRUE(OpenCom1(9600, 2));
  // The lower bound is exact; the upper one only an order of magnitude, and the best of a few
  // tries, so that a busy machine cannot make it fail.
  Milliseconds best = 1h;
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::uint8_t byte = 0x77;
    const Milliseconds took = TimeOf([&] { EXPECT_FALSE(port_.ReadComByte(byte)); });
    EXPECT_EQ(byte, 0x77);
    EXPECT_GE(took.count(), 3.0);
    best = std::min(best, took);
  }
  EXPECT_LT(best.count(), 30.0);
  EXPECT_EQ(port_.LastError().error, std::errc::timed_out);
  EXPECT_TRUE(port_.IsOpen());
}

TEST_F(SerialPortTransferTest, ReadTimeOutsSleepInsteadOfUsingTheProcessor) {
  // A probe's read gives up after 3 ms, 600 times in a row when no chip answers. Watching the
  // clock for even the last quarter millisecond of each would use 12.5 ms of processor time
  // here; asleep, a read uses a few tens of microseconds (with the sanitizers on a loaded
  // machine, 6.3 ms for the 50 seen once: the bound stays below the 12.5 ms of watching).
  ASSERT_TRUE(OpenCom1(9600, 2));
  const FineTimerScope fine_timer;
  const std::chrono::nanoseconds before = ThreadCpuTime();
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::uint8_t byte = 0;
    ASSERT_FALSE(port_.ReadComByte(byte));
  }
  EXPECT_LT(ThreadCpuTime() - before, 9ms);
}

TEST_F(SerialPortTransferTest, ReadWithTheProgrammingTimeoutWaits1001Milliseconds) {
  ASSERT_TRUE(OpenCom1(115200, 1000));
  std::uint8_t byte = 0x77;
  const Milliseconds took = TimeOf([&] { EXPECT_FALSE(port_.ReadComByte(byte)); });
  EXPECT_GE(took.count(), 1001.0);
  EXPECT_LT(took.count(), 10010.0);
  EXPECT_EQ(byte, 0x77);
}

TEST_F(SerialPortTransferTest, AQueuedByteComesAtOnce) {
  ASSERT_TRUE(OpenCom1(9600, 1000));
  pty_.Send({0x26});
  std::this_thread::sleep_for(20ms);  // let it cross into the port's input queue
  std::uint8_t byte = 0;
  const Milliseconds took = TimeOf([&] { ASSERT_TRUE(port_.ReadComByte(byte)); });
  EXPECT_EQ(byte, 0x26);
  EXPECT_LT(took.count(), 500.0) << "waited for the time-out instead";
}

TEST_F(SerialPortTransferTest, QueuedInputOutlivesAReconfiguration) {
  ASSERT_TRUE(OpenCom1(9600, 1000));
  pty_.Send({0x09, 0x73});
  std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(port_.ConfigureComPort(115200, 8, 0, kNoParity, kOneStopBit));
  ASSERT_TRUE(port_.SetComTimeouts(1000, 1, 1000, 1, 1000));
  for (std::uint8_t expected : {0x09, 0x73}) {
    std::uint8_t byte = 0;
    ASSERT_TRUE(port_.ReadComByte(byte));
    EXPECT_EQ(byte, expected);
  }
}

TEST_F(SerialPortTransferTest, WriteComByteSendsOnlyTheLowByte) {
  struct Case {
    std::int32_t value;
    std::uint8_t sent;
  };
  const Case cases[] = {{0x00, 0x00},  {0xC1, 0xC1}, {0x1A5, 0xA5},
                        {0x100, 0x00}, {-1, 0xFF},   {0x7FFFFF5A, 0x5A}};
  ASSERT_TRUE(OpenCom1(9600, 1000));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(port_.WriteComByte(c.value));
    EXPECT_EQ(pty_.Receive(2, 50ms), std::vector<std::uint8_t>{c.sent});
  }
}

TEST_F(SerialPortTransferTest, ABlockIsWrittenWhole) {
  std::vector<std::uint8_t> block(64 * 1024);
  std::iota(block.begin(), block.end(), std::uint8_t{0});
  ASSERT_TRUE(OpenCom1(115200, 1000));
  std::vector<std::uint8_t> received;
  // More than a pseudo-terminal buffers: the far end reads while the port writes.
  std::thread far_end([&] { received = pty_.Receive(block.size(), 2s); });
  EXPECT_TRUE(port_.WriteComBlock(block.data(), static_cast<std::uint32_t>(block.size())))
      << port_.LastError().Describe();
  far_end.join();
  EXPECT_EQ(received, block);
}

TEST_F(SerialPortTransferTest, AnEmptyBlockSendsNothing) {
  ASSERT_TRUE(OpenCom1(9600, 1000));
  const std::uint8_t unused = 0xC2;
  EXPECT_TRUE(port_.WriteComBlock(&unused, 0));
  EXPECT_TRUE(pty_.Receive(1, 50ms).empty());
}

TEST_F(SerialPortTransferTest, AWriteThatCannotFinishGivesUpInTime) {
  ASSERT_TRUE(OpenCom1(115200, 1000));
  // Nobody reads the far end, so the line's buffers fill; 5 ms for the whole write.
  ASSERT_TRUE(port_.SetComTimeouts(1000, 1, 1000, 0, 5));
  const std::vector<std::uint8_t> flood(1024 * 1024, 0x55);
  const Milliseconds took = TimeOf([&] {
    EXPECT_FALSE(port_.WriteComBlock(flood.data(), static_cast<std::uint32_t>(flood.size())));
  });
  EXPECT_GE(took.count(), 5.0);
  EXPECT_LT(took.count(), 1000.0);
  EXPECT_EQ(port_.LastError().error, std::errc::timed_out);
  EXPECT_TRUE(port_.IsOpen());
}

TEST_F(SerialPortTransferTest, APseudoTerminalHasNoDtrButKeepsWorking) {
  ASSERT_TRUE(OpenCom1(9600, 1000));
  // Callers ignore these results; on a line without modem control both fail harmlessly.
  EXPECT_FALSE(port_.SetDtr());
  EXPECT_FALSE(port_.ClearDtr());
  EXPECT_EQ(port_.LastError().error, std::errc::inappropriate_io_control_operation);
  EXPECT_TRUE(port_.WriteComByte(0x00));
  EXPECT_EQ(pty_.Receive(1), std::vector<std::uint8_t>{0x00});
}

}  // namespace
}  // namespace velmora
