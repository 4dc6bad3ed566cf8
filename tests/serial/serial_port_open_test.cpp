/*
 * Exercises opening, configuring and closing a port against a pseudo-terminal: what may open, who
 * else can hold the device, and which rates and frames are accepted. The fixture links COM1 to the
 * slave side, and tests that need another kind of target link COM2 to it. A refusal has to leave
 * the port closed, and the device free for a later open. Where the cause matters, the tests
 * compare the code in LastError(), not just the boolean result.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "port_holder.h"
#include "pty_port_test.h"
#include "serial/line_settings.h"

namespace velmora {
namespace {

using testing::PortHolder;
using testing::PtyPortTest;

using SerialPortOpenTest = PtyPortTest;

TEST_F(SerialPortOpenTest, OpensAndClosesOnce) {
  ASSERT_TRUE(OpenCom1()) << port_.LastError().Describe();
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_TRUE(port_.CloseComPort()) << port_.LastError().Describe();
  EXPECT_FALSE(port_.IsOpen());
  // The second close does nothing.
  EXPECT_FALSE(port_.CloseComPort());
  EXPECT_FALSE(port_.IsOpen());
  // A call without an open device is reported as EBADF, the errno for a bad descriptor.
  EXPECT_EQ(port_.LastError().error, std::errc::bad_file_descriptor);
}

TEST_F(SerialPortOpenTest, ANameWithoutADeviceDoesNotOpen) {
  folder_.Link(2, folder_.path() / "unplugged");
  // COM2: a dangling entry; COM3: no entry and no default device.
  for (std::uint32_t n : {2u, 3u}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(port_.OpenComPort(MakeComPortName(n), 9600, 2));
    EXPECT_FALSE(port_.IsOpen());
    std::uint8_t byte = 0x77;
    EXPECT_FALSE(port_.ReadComByte(byte));
    // The marker value set before the read shows that a failed read leaves the caller's byte
    // alone.
    EXPECT_EQ(byte, 0x77);
  }
}

TEST_F(SerialPortOpenTest, EveryOperationFailsWithoutAPort) {
  std::uint8_t byte = 0x77;
  const std::uint8_t block[1] = {0};
  EXPECT_FALSE(port_.ConfigureComPort(9600, 8, 0, kNoParity, kOneStopBit));
  EXPECT_FALSE(port_.SetComTimeouts(2, 1, 2, 1, 2));
  EXPECT_FALSE(port_.ReadComByte(byte));
  EXPECT_FALSE(port_.WriteComByte(1));
  // Even a length of 0 fails here, although on an open port an empty block succeeds.
  EXPECT_FALSE(port_.WriteComBlock(block, 0));
  EXPECT_FALSE(port_.SetDtr());
  EXPECT_FALSE(port_.ClearDtr());
  EXPECT_FALSE(port_.CloseComPort());
  EXPECT_EQ(byte, 0x77);
  EXPECT_EQ(port_.LastError().error, std::errc::bad_file_descriptor);
}

TEST_F(SerialPortOpenTest, OnlyTerminalsOpen) {
  const std::filesystem::path file = folder_.path() / "firmware.bin";
  std::FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fclose(out);
  const std::filesystem::path fifo = folder_.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A regular file, a folder, a pipe and a character device that is no terminal.
  const std::filesystem::path targets[] = {file, folder_.path(), fifo, "/dev/null"};
  for (const auto& target : targets) {
    SCOPED_TRACE(target);
    // Link replaces the previous COM2 entry, so one port object goes through the targets in turn.
    folder_.Link(2, target);
    EXPECT_FALSE(port_.OpenComPort(MakeComPortName(2), 9600, 2));
    EXPECT_FALSE(port_.IsOpen());
    // ENOTTY is expected for each target, the folder included, where a plain open for writing
    // would give EISDIR.
    EXPECT_EQ(port_.LastError().error, std::errc::inappropriate_io_control_operation);
  }
  // The file began empty, so a larger size would mean that the attempt had put bytes into it.
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST_F(SerialPortOpenTest, AHeldPortDoesNotOpenAgainInThisProcess) {
  ASSERT_TRUE(OpenCom1());
  // A separate port object, so the refusal has to come from a hold on the device and not from the
  // state of port_.
  SerialPort second(folder_.Mapper());
  EXPECT_FALSE(second.OpenComPort(com1_, 9600, 2));
  EXPECT_FALSE(second.IsOpen());
  (void)port_.CloseComPort();
  EXPECT_TRUE(second.OpenComPort(com1_, 9600, 2)) << second.LastError().Describe();
}

TEST_F(SerialPortOpenTest, APortHeldByAnotherProcessDoesNotOpen) {
  PortHolder holder(folder_.Mapper(), com1_);
  ASSERT_TRUE(holder.Holds());
  EXPECT_FALSE(OpenCom1());
  EXPECT_FALSE(port_.IsOpen());
  // Waits for the child to end, so its descriptors are closed before the next open.
  holder.Release();
  EXPECT_TRUE(OpenCom1()) << port_.LastError().Describe();
}

TEST_F(SerialPortOpenTest, ClosingLetsOtherProgramsIn) {
  ASSERT_TRUE(OpenCom1());
  (void)port_.CloseComPort();
  // The terminal's exclusive flag must not outlive the port; a plain open sees it as free.
  const int fd = ::open(pty_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  int exclusive = -1;
  EXPECT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
  // TIOCGEXCL stores 0 when exclusive mode is off; starting from -1 shows that the ioctl did fill
  // the value in.
  EXPECT_EQ(exclusive, 0);
  ::close(fd);
}

TEST_F(SerialPortOpenTest, EveryRateOfTheProtocolIsAccepted) {
  for (std::uint32_t baud : {9600u, 14400u, 19200u, 38400u, 57600u, 115200u}) {
    SCOPED_TRACE(baud);
    ASSERT_TRUE(OpenCom1(baud, 1000)) << port_.LastError().Describe();
    EXPECT_TRUE(port_.WriteComByte(0x5A));
    EXPECT_EQ(pty_.Receive(1), std::vector<std::uint8_t>{0x5A});
    (void)port_.CloseComPort();
  }
}

TEST_F(SerialPortOpenTest, ARefusedRateLeavesNoPortOpen) {
  // A pseudo-terminal takes any rate but 0, which on a serial line means "hang up".
  EXPECT_FALSE(OpenCom1(0));
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(port_.LastError().error, std::errc::invalid_argument);
  EXPECT_TRUE(OpenCom1()) << "a refused open must not leave the device held";
}

// parity_flag and parity are separate inputs: {8, 1, kNoParity} is accepted, while {8, 0,
// kMarkParity} is refused although its flag is 0.
struct FrameCase {
  std::uint8_t data_bits, parity_flag, parity, stop_bits;
  bool accepted;
};

// A pseudo-terminal runs 8 data bits without parity only, and says so when asked for more: it
// stands for a device that refuses a frame. The other refusals are frames no line can send.
constexpr FrameCase kFrames[] = {
    {8, 0, kNoParity, kOneStopBit, true},
    {8, 0, kNoParity, kTwoStopBits, true},
    {8, 1, kNoParity, kOneStopBit, true},
    {7, 1, kEvenParity, kOneStopBit, false},
    {8, 1, kOddParity, kOneStopBit, false},
    {8, 0, kMarkParity, kOneStopBit, false},
    {5, 0, kNoParity, kOneAndHalfStopBits, false},
    {9, 0, kNoParity, kOneStopBit, false},
    {4, 0, kNoParity, kOneStopBit, false},
    {8, 0, 5, kOneStopBit, false},
    {8, 0, kNoParity, 3, false},
    {8, 0, kNoParity, kOneAndHalfStopBits, false},
    {5, 0, kNoParity, kTwoStopBits, false},
};

TEST_F(SerialPortOpenTest, ARefusedFrameClosesThePort) {
  for (const FrameCase& f : kFrames) {
    // The int casts keep the uint8_t values from being printed as characters.
    SCOPED_TRACE(::testing::Message() << int{f.data_bits} << " bits, parity " << int{f.parity}
                                      << ", stop code " << int{f.stop_bits});
    // Opens anew for each frame, because a refused one closes the port and the next case would
    // then fail for want of a port.
    ASSERT_TRUE(OpenCom1());
    EXPECT_EQ(port_.ConfigureComPort(19200, f.data_bits, f.parity_flag, f.parity, f.stop_bits),
              f.accepted);
    EXPECT_EQ(port_.IsOpen(), f.accepted);
    (void)port_.CloseComPort();
  }
}

}  // namespace
}  // namespace velmora
