// Who holds a device, from the processes' open descriptors: real child processes that hold a
// real pseudo-terminal, found by the device's own path and through a ports/ link to it.
#include "serial/device_holders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iomanip>

#include "ports_folder.h"
#include "pty_pair.h"
#include "serial/posix/uucp_lock.h"
#include "support/holding_process.h"

namespace velmora {
namespace {

using testing::HoldingProcess;
using testing::HoldKind;
using testing::PortsFolder;
using testing::PtyPair;

TEST(FindDeviceHolders, NamesEachProcessThatHasTheDeviceOpen) {
  struct Case {
    const char* name;
    HoldKind kind;
    bool through_link;
  };
  const Case cases[] = {
      {"shared", HoldKind::kShared, false},
      {"exclusive", HoldKind::kExclusive, false},
      {"shared, asked through a link", HoldKind::kShared, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyPair pty, other;
    PortsFolder folder;
    folder.Link(1, pty.SlavePath());
    const std::string asked =
        c.through_link ? (folder.path() / "ports" / "COM1").string() : pty.SlavePath();
    EXPECT_EQ(FindDeviceHolders(asked), std::vector<DeviceHolder>{}) << "nobody yet";
    HoldingProcess holder(pty.SlavePath(), c.kind);
    ASSERT_TRUE(holder.Holds());
    HoldingProcess elsewhere(other.SlavePath(), c.kind);  // another device's holder
    ASSERT_TRUE(elsewhere.Holds());
    const std::vector<DeviceHolder> expected = {{holder.Pid(), HoldingProcess::kName, false}};
    EXPECT_EQ(FindDeviceHolders(asked), expected);
  }
}

TEST(FindDeviceHolders, LeavesOutOurOwnProcessAndWhatIsNoDevice) {
  PtyPair pty;
  const int ours = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(ours, 0);
  EXPECT_EQ(FindDeviceHolders(pty.SlavePath()), std::vector<DeviceHolder>{});
  ::close(ours);
  EXPECT_EQ(FindDeviceHolders("/nonexistent/ttyUSB9"), std::vector<DeviceHolder>{});
  EXPECT_EQ(FindDeviceHolders("/proc/self/comm"), std::vector<DeviceHolder>{});
}

// A terminal program's lock file names its process even while the device is closed; needs the
// system's lock folder to be writable (root, or the uucp/lock group).
TEST(FindDeviceHolders, NamesTheProcessOfALockFile) {
  PtyPair pty;
  const std::filesystem::path file = std::filesystem::path(posix::kUucpLockFolders[0]) /
                                     ("LCK.." + pty.SlavePath().substr(5).replace(3, 1, "_"));
  std::ofstream(file) << std::setw(10) << ::getppid() << "\n";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "the lock folder cannot be written here";
  const std::vector<DeviceHolder> holders = FindDeviceHolders(pty.SlavePath());
  std::filesystem::remove(file);
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(holders[0].pid, ::getppid());
  EXPECT_TRUE(holders[0].only_by_lock_file);
}

TEST(DescribeHolders, NamesEachByIdAndName) {
  struct Case {
    std::vector<DeviceHolder> holders;
    std::string text;
  };
  const Case cases[] = {
      {{}, ""},
      {{{1234, "cat", false}}, "1234 (cat)"},
      {{{1234, "", false}}, "1234"},
      {{{1234, "cat", false}, {4321, "minicom", true}},
       "1234 (cat), 4321 (minicom, by its lock file)"},
      {{{77, "", true}}, "77 (by its lock file)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DescribeHolders(c.holders), c.text);
  }
}

}  // namespace
}  // namespace velmora
