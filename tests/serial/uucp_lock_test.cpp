// Ports that a terminal program claimed with a UUCP lock file: held while the process named in
// the file lives, free once it is gone, and never touched by an open of ours meanwhile.
#include "serial/posix/uucp_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "pty_port_test.h"
#include "serial/posix/uucp_lock_file.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::PtyPortTest;
using testing::TempDir;

// A process id that no process has any more: a child that has ended and been reaped.
pid_t DeadPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

void WriteLock(const std::filesystem::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary) << content;
}

std::string AsciiPid(pid_t pid) {
  std::string text = std::to_string(pid);
  return std::string(10 - text.size(), ' ') + text + "\n";
}

std::string BinaryPid(pid_t pid) {
  const std::int32_t value = pid;
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

TEST(UucpLockHolder, NamesTheLiveProcessOfALockFile) {
  TempDir locks;
  const std::string_view folders[] = {"/nonexistent-lock-folder", locks.path().c_str()};
  const pid_t live = ::getppid();  // whoever started the test lives as long as it does
  struct Case {
    const char* name;
    std::string content;
    std::optional<pid_t> holder;
  };
  const Case cases[] = {
      {"ten ASCII digits", AsciiPid(live), live},   {"binary", BinaryPid(live), live},
      {"stale", AsciiPid(DeadPid()), std::nullopt}, {"ours", AsciiPid(::getpid()), std::nullopt},
      {"garbage", "not a pid\n", std::nullopt},     {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLock(locks.path() / "LCK..ttyUSB0", c.content);
    EXPECT_EQ(posix::UucpLockHolder("/dev/ttyUSB0", folders), c.holder);
  }
  // Another device's lock, or none at all, holds nothing.
  EXPECT_EQ(posix::UucpLockHolder("/dev/ttyUSB1", folders), std::nullopt);
  // A device below a folder of /dev is locked by its path with '_' for '/'.
  WriteLock(locks.path() / "LCK..pts_7", AsciiPid(live));
  EXPECT_EQ(posix::UucpLockHolder("/dev/pts/7", folders), live);
}

TEST(ParseLockFilePid, ReadsTextBeforeTheBinaryForm) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<pid_t> pid;
  };
  const Case cases[] = {
      {"padded to ten digits", "      4242\n", 4242},
      {"unpadded, four bytes", "123\n", 123},
      {"unpadded, no newline", "4242", 4242},
      {"with the program and user after it", "      4242 minicom alice\n", 4242},
      {"binary", BinaryPid(4242), 4242},
      {"binary whose low bytes are digits", BinaryPid(0x00313233), 0x00313233},
      {"zero", "         0\n", std::nullopt},
      {"a number glued to text", "1234x\n", std::nullopt},
      {"blanks only", "   \n", std::nullopt},
      {"empty", "", std::nullopt},
      {"beyond a pid", "99999999999", std::nullopt},
      {"text", "not a pid\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(posix::ParseLockFilePid(c.bytes), c.pid);
  }
}

// The lock folders are writable by everybody: whatever a stranger leaves there under a lock
// name is read at once, boundedly, or not at all, and holds nothing unless it is a lock file.
TEST(UucpLockHolder, WhatIsNoLockFileHoldsNothing) {
  TempDir locks;
  const std::string_view folders[] = {locks.path().c_str()};
  const std::filesystem::path file = locks.path() / "LCK..ttyUSB0";
  const pid_t live = ::getppid();
  WriteLock(locks.path() / "real-lock", AsciiPid(live));
  struct Case {
    const char* name;
    void (*make)(const std::filesystem::path& file, const std::filesystem::path& folder);
  };
  const Case cases[] = {
      {"a folder", [](const auto& f, const auto&) { std::filesystem::create_directory(f); }},
      {"a FIFO without a writer", [](const auto& f, const auto&) { ::mkfifo(f.c_str(), 0600); }},
      {"a link to /dev/zero",
       [](const auto& f, const auto&) { std::filesystem::create_symlink("/dev/zero", f); }},
      {"a link to a lock file",
       [](const auto& f, const auto& folder) {
         std::filesystem::create_symlink(folder / "real-lock", f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(file, locks.path());
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(file)));
    EXPECT_EQ(posix::UucpLockHolder("/dev/ttyUSB0", folders), std::nullopt);
    std::filesystem::remove(file);
  }
  // The lock file itself, in every form a terminal program writes, names the live process.
  for (const std::string& content :
       {AsciiPid(live), std::to_string(live) + "\n", BinaryPid(live)}) {
    WriteLock(file, content);
    EXPECT_EQ(posix::UucpLockHolder("/dev/ttyUSB0", folders), live);
  }
}

TEST(UucpLockHolder, MessageNamesTheProcess) {
  EXPECT_NE(posix::HeldThroughLockFile(4242).message().find("process 4242"), std::string::npos);
}

// Through the system's own lock folder, as minicom would leave its file; needs the folder to be
// writable (root, or the uucp/lock group).
using UucpLockedPortTest = PtyPortTest;

TEST_F(UucpLockedPortTest, APortHeldThroughALockFileDoesNotOpen) {
  const std::filesystem::path folder(posix::kUucpLockFolders[0]);
  const std::filesystem::path file =
      folder / ("LCK.." + pty_.SlavePath().substr(5).replace(3, 1, "_"));
  WriteLock(file, AsciiPid(::getppid()));
  if (!std::filesystem::exists(file)) GTEST_SKIP() << folder << " cannot be written here";
  EXPECT_FALSE(OpenCom1());
  EXPECT_EQ(port_.LastError().error, posix::HeldThroughLockFile(::getppid()));
  EXPECT_EQ(port_.LastError().operation, "lock file");
  // A stale file holds nothing.
  WriteLock(file, AsciiPid(DeadPid()));
  EXPECT_TRUE(OpenCom1()) << port_.LastError().Describe();
  port_.CloseComPort();
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace velmora
