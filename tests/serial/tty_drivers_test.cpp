// Which device numbers are terminals, from the kernel's table of terminal drivers.
#include "serial/posix/tty_drivers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace velmora::posix {
namespace {

// /proc/tty/drivers of a machine with a USB serial adapter.
constexpr std::string_view kTable =
    "/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
    "/dev/console         /dev/console    5       1 system:console\n"
    "/dev/ptmx            /dev/ptmx       5       2 system\n"
    "usbserial            /dev/ttyUSB   188 0-511 serial\n"
    "serial               /dev/ttyS       4 64-111 serial\n"
    "pty_slave            /dev/pts      136 0-1048575 pty:slave\n"
    "pty_master           /dev/ptm      128 0-1048575 pty:master\n"
    "unknown              /dev/tty        4 1-63 console\n";

TEST(TtyDrivers, TellsTerminalsFromOtherDevices) {
  struct Case {
    // Only labels a failing case; the lookup gets the numbers alone.
    const char* name;
    unsigned major, minor;
    bool terminal;
  };
  // Major 4 has two rows in the table, 64-111 and 1-63, so tty1 at 4:1 is found only if the search
  // goes on past the first. 188:512 is one beyond 0-511, and 5:3 has a known major but no row for
  // its minor.
  const Case cases[] = {
      {"ttyS0", 4, 64, true},
      {"ttyS47", 4, 111, true},
      {"ttyUSB0", 188, 0, true},
      {"pts/3", 136, 3, true},
      {"tty1", 4, 1, true},
      {"/dev/null", 1, 3, false},
      {"/dev/zero", 1, 5, false},
      {"a disk", 8, 0, false},
      {"past the range", 188, 512, false},
      {"console", 5, 1, true},
      {"minor of another", 5, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TtyDriversInclude(kTable, c.major, c.minor), c.terminal);
  }
  EXPECT_FALSE(TtyDriversInclude("", 4, 64));
  // The major matches, but x-y is no range of minors, so the row cannot vouch for 4:64.
  EXPECT_FALSE(TtyDriversInclude("serial /dev/ttyS 4 x-y serial\n", 4, 64));
}

// Uses the table of the running system, with device numbers taken from stat instead of constants.
// /dev/null and /dev/tty supply one known answer of each kind. st_rdev is the number of the device
// that a node stands for; st_dev would be that of the filesystem holding the node.
TEST(TtyDrivers, ThisSystemsTableKnowsItsOwnDevices) {
  const std::optional<std::string> table = ReadTtyDrivers();
  ASSERT_TRUE(table);
  struct stat null_device {};
  ASSERT_EQ(::stat("/dev/null", &null_device), 0);
  EXPECT_EQ(TtyDriversInclude(*table, major(null_device.st_rdev), minor(null_device.st_rdev)),
            false);
  struct stat tty_device {};
  ASSERT_EQ(::stat("/dev/tty", &tty_device), 0);
  EXPECT_EQ(TtyDriversInclude(*table, major(tty_device.st_rdev), minor(tty_device.st_rdev)), true);
}

}  // namespace
}  // namespace velmora::posix
