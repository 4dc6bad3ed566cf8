// The pieces the Wine cases stand on: programs run with a time-out, the private /dev without
// serial devices, the raw line, and Windows names of our files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "private_devices.h"
#include "program_run.h"
#include "raw_line.h"
#include "sim/simulator.h"
#include "windows_path.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

RunResult RunFor(std::vector<std::string> argv, std::chrono::milliseconds timeout) {
  ChildOptions options;
  options.argv = std::move(argv);
  options.environment = {"PATH=/usr/bin:/bin"};
  return RunWithTimeout(options, timeout);
}

struct RunCase {
  const char* name;
  std::vector<std::string> argv;
  std::chrono::milliseconds timeout;
  bool finished;
  int exit_code;
  std::string out, err;

  friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

// SIGTERM is 15, so a program it kills must report 128 + 15 = 143, as a shell would. cat ends when
// its input does, so "end" comes at once on an empty stdin; on an open one the run would last out
// its 10 s. A run cut off reports -1.
const RunCase kRuns[] = {
    {"ExitCode", {"sh", "-c", "exit 3"}, 10s, true, 3, "", ""},
    {"BothOutputs", {"sh", "-c", "echo out; echo err >&2"}, 10s, true, 0, "out\n", "err\n"},
    {"Signal", {"sh", "-c", "kill -TERM $$"}, 10s, true, 128 + SIGTERM, "", ""},
    {"StdinIsEmpty", {"sh", "-c", "cat; echo end"}, 10s, true, 0, "end\n", ""},
    {"TimeOut", {"sleep", "30"}, 300ms, false, -1, "", ""},
};

class ProgramRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ProgramRun, ReportsHowItEnded) {
  const RunCase& c = GetParam();
  const auto start = Clock::now();
  const RunResult r = RunFor(c.argv, c.timeout);
  // For TimeOut the bound is 300 ms + 5 s = 5.3 s, far short of the 30 s sleep, so a runner that
  // sat the program out fails here.
  EXPECT_LT(Clock::now() - start, c.timeout + 5s);
  EXPECT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.finished, c.finished);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramRun, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// Signal 0 delivers nothing and just asks whether the pid exists. A dead process still exists
// until it is reaped, so this waits for that too; an error other than ESRCH counts as still there.
bool GoneWithin(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(ProgramRunGroup, TimeOutEndsWhatTheProgramStarted) {
  // A helper in the background, as wine starts its services: it must go with the program.
  const RunResult r = RunFor({"sh", "-c", "sleep 30 & echo $!; wait"}, 500ms);
  ASSERT_FALSE(r.finished);
  // The pid that $! printed must have been captured before the cut: stol stops at the newline but
  // throws on empty output.
  const pid_t helper = static_cast<pid_t>(std::stol(r.out));
  EXPECT_TRUE(GoneWithin(helper, 5s)) << "the helper " << helper << " outlived the time-out";
}

TEST(ProgramRunGroup, OutputHeldByAHelperDoesNotHoldTheResult) {
  // Wine's server keeps the output of the program that started it; the run ends anyway.
  const auto start = Clock::now();
  // With no wait, the shell exits at once while sleep still holds the output. A runner that read
  // on to end of file would overrun the 5 s allowed above.
  const RunResult r = RunFor({"sh", "-c", "sleep 20 & echo $!"}, 10s);
  EXPECT_LT(Clock::now() - start, 5s);
  ASSERT_TRUE(r.finished && r.exit_code == 0) << Describe(r);
  const pid_t helper = static_cast<pid_t>(std::stol(r.out));
  // The helper outlives a run that ended by itself, so the case kills it; this fails if the pid
  // has already gone.
  ASSERT_EQ(kill(helper, SIGKILL), 0);
}

TEST(SerialDeviceName, WhatWineWouldMapToComNames) {
  const struct {
    const char* name;
    bool serial;
  } cases[] = {{"ttyS0", true}, {"ttyS31", true}, {"ttyUSB0", true},    {"ttyACM3", true},
               {"tty", false},  {"tty1", false},  {"ttyprintk", false}, {"pts", false},
               {"ptmx", false}, {"null", false}};
  for (const auto& c : cases)
    EXPECT_EQ(IsSerialDeviceName(c.name), c.serial) << c.name;
}

TEST(PrivateDevices, HidesSerialDevicesAndKeepsTheRest) {
  if (geteuid() != 0) GTEST_SKIP() << "a mount namespace of our own takes root";
  std::string error;
  ASSERT_TRUE(EnterPrivateDevices(error)) << error;
  // An empty /dev would pass this loop too; opening /dev/null and starting the simulator below
  // rule that out.
  for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
    EXPECT_FALSE(IsSerialDeviceName(entry.path().filename().string())) << entry.path();
  }
  // The devices that programs need still work, pseudo-terminals included.
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  EXPECT_EQ(write(null, "x", 1), 1);
  EXPECT_EQ(close(null), 0);
  sim::Simulator chip({});
  ASSERT_TRUE(chip.Start(error)) << error;
  EXPECT_TRUE(std::filesystem::exists(chip.SlavePath())) << chip.SlavePath();
  // Entering again changes nothing and gives the first result.
  EXPECT_TRUE(EnterPrivateDevices(error)) << error;
}

TEST(RawLine, StaysRawAfterItIsClosed) {
  sim::Simulator chip({});
  std::string error;
  ASSERT_TRUE(chip.Start(error)) << error;
  ASSERT_TRUE(MakeLineRaw(chip.SlavePath(), error)) << error;
  // Terminal settings belong to the device, not to a descriptor, so a fresh one shows what
  // MakeLineRaw left. O_NOCTTY keeps the line from becoming the test's controlling terminal.
  const int fd = open(chip.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  termios settings{};
  ASSERT_EQ(tcgetattr(fd, &settings), 0);
  EXPECT_EQ(close(fd), 0);
  // Each of these flags would hold back or change binary data: ICANON waits for a whole line,
  // ICRNL turns 0x0D into 0x0A, IXON swallows 0x11 and 0x13, ISTRIP makes 0xC1 into 0x41.
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(settings.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);
  // CSIZE masks a field of several bits, so the whole field is compared with CS8.
  EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
}

TEST(WindowsPath, DriveZIsTheRoot) {
  const struct {
    const char* linux_path;
    const char* windows_name;
  } cases[] = {
      {"/tmp/velmora-test-1/work/code.bin", "Z:\\tmp\\velmora-test-1\\work\\code.bin"},
      {"/a b/c.hex", "Z:\\a b\\c.hex"},
      {"/tmp//x/./y.bin", "Z:\\tmp\\x\\y.bin"},
      {"/", "Z:\\"},
  };
  // Doubled slashes and "." parts must drop out, while the root alone keeps its backslash.
  for (const auto& c : cases)
    EXPECT_EQ(WindowsPath(c.linux_path), c.windows_name) << c.linux_path;
}

}  // namespace
}  // namespace velmora::testing
