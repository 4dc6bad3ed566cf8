/*
 * Checks how a port behaves when the far end of the line vanishes, played by closing the
 * pseudo-terminal master, both before a transfer and in the middle of a read. The loss shows as
 * io_error but does not close the port by itself; the tests recover with an explicit close and a
 * new open.
 */
#include <gtest/gtest.h>

#include <thread>

#include "pty_port_test.h"

namespace velmora {
namespace {

using testing::Milliseconds;
using testing::PtyPair;
using testing::PtyPortTest;
using testing::TimeOf;

using SerialPortUnplugTest = PtyPortTest;

TEST_F(SerialPortUnplugTest, AfterAnUnplugEveryTransferFailsAtOnceUntilANewOpen) {
  ASSERT_TRUE(OpenCom1(9600, 1000));
  pty_.CloseMaster();
  // Repeated rounds show that the failure lasts: later calls neither recover nor start waiting for
  // the time-out.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::uint8_t byte = 0x77;
    // At once: far below the 1001 ms a read could wait, and the 1001 ms a write could.
    EXPECT_LT(TimeOf([&] { EXPECT_FALSE(port_.ReadComByte(byte)); }).count(), 500.0);
    EXPECT_LT(TimeOf([&] { EXPECT_FALSE(port_.WriteComByte(0x00)); }).count(), 500.0);
    EXPECT_EQ(byte, 0x77);
    EXPECT_EQ(port_.LastError().error, std::errc::io_error);
    EXPECT_TRUE(port_.IsOpen());
  }
  (void)port_.CloseComPort();

  // The adapter comes back under the same name: a new open works again.
  PtyPair replugged;
  // The new pseudo-terminal may have another path, so the COM1 entry is pointed at it before the
  // open.
  folder_.Link(1, replugged.SlavePath());
  ASSERT_TRUE(OpenCom1(9600, 1000)) << port_.LastError().Describe();
  replugged.Send({0x5A});
  std::uint8_t byte = 0;
  EXPECT_TRUE(port_.ReadComByte(byte));
  EXPECT_EQ(byte, 0x5A);
  EXPECT_TRUE(port_.WriteComByte(0xA5));
  EXPECT_EQ(replugged.Receive(1), std::vector<std::uint8_t>{0xA5});
}

TEST_F(SerialPortUnplugTest, AnUnplugDuringAReadEndsItEarly) {
  ASSERT_TRUE(OpenCom1(9600, 1000));
  std::uint8_t byte = 0x77;
  std::thread unplug([&] {
    // Gives the read time to be waiting when the master closes; the 900 ms bound below lies
    // between these 50 ms and the full 1001 ms wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pty_.CloseMaster();
  });
  const Milliseconds took = TimeOf([&] { EXPECT_FALSE(port_.ReadComByte(byte)); });
  unplug.join();
  EXPECT_LT(took.count(), 900.0) << "waited for the time-out instead";
  EXPECT_EQ(port_.LastError().error, std::errc::io_error);
}

}  // namespace
}  // namespace velmora
