// The name that tells hosts apart: the system's machine id, else D-Bus's copy, else the
// host's name.
#include "production/store/machine_identity.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <fstream>

#include "support/temp_dir.h"

namespace velmora {
namespace {

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  EXPECT_EQ(gethostname(name, sizeof name - 1), 0);
  return name;
}

TEST(MachineIdentity, IsTheFirstFileWithALine) {
  const testing::TempDir dir;
  const std::filesystem::path id = dir.Write("machine-id", std::string("4f1c0ad5e9\nmore\n"));
  const std::filesystem::path dbus = dir.Write("dbus-id", std::string("  77aa01  \n"));
  const std::filesystem::path blank = dir.Write("blank", std::string("\n"));
  const std::filesystem::path missing = dir.path() / "missing";
  struct Case {
    std::vector<std::filesystem::path> files;
    std::string expected;
  } const cases[] = {
      {{id, dbus}, "4f1c0ad5e9"}, {{missing, dbus}, "77aa01"},
      {{blank, dbus}, "77aa01"},  {{missing, blank}, HostName()},
      {{}, HostName()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MachineIdentityFrom(c.files), c.expected) << c.expected;
}

TEST(MachineIdentity, IsThisHostsMachineIdWhenItHasOne) {
  std::ifstream file("/etc/machine-id");
  std::string line;
  const std::string identity = MachineIdentity();
  EXPECT_FALSE(identity.empty());
  if (file && std::getline(file, line) && !line.empty()) {
    EXPECT_EQ(identity, line);
  }
  EXPECT_EQ(MachineIdentity(), identity);
}

}  // namespace
}  // namespace velmora
