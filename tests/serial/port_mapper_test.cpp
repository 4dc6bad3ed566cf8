/*
 * Checks how a mapper turns a COM name into a device path: an entry in the ports folder comes
 * first, then a default table, and a number found in neither gives no value. The tests compare
 * path strings, so entries can point at /dev/null or at nothing. Each test has a temporary folder
 * of its own, which keeps links made by one out of the others.
 */
#include "serial/port_mapper.h"

#include <gtest/gtest.h>

#include "ports_folder.h"
#include "serial/com_device.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::PortsFolder;

struct DefaultCase {
  std::uint32_t port;
  const char* device;  // null: no default device
};

// Only the names are computed here; nothing is opened.
constexpr DefaultCase kDefaults[] = {
    {1, "/dev/ttyS0"},    {32, "/dev/ttyS31"},   {33, "/dev/ttyUSB0"}, {64, "/dev/ttyUSB31"},
    {65, "/dev/ttyACM0"}, {96, "/dev/ttyACM31"}, {97, nullptr},        {256, nullptr},
};

TEST(PortMapperTest, TheSystemTableMapsNumbersToDevices) {
  const testing::TempDir empty;
  const ComPortMapper mapper(empty.path(), SystemDeviceTable());
  // The cases sit on the edges of ranges of 32: port 32 still maps to ttyS31, 33 starts over at
  // ttyUSB0, and 97 is past the last range.
  for (const DefaultCase& c : kDefaults) {
    SCOPED_TRACE(c.port);
    const auto device = mapper.DevicePath(MakeComPortName(c.port));
    if (c.device == nullptr) {
      EXPECT_FALSE(device.has_value());
    } else {
      EXPECT_EQ(device, c.device);
    }
  }
}

TEST(PortMapperTest, APortsEntryWinsOverTheDefault) {
  const PortsFolder folder;
  folder.Link(1, "/dev/null");
  const ComPortMapper mapper(folder.path(), SystemDeviceTable());
  // The result is the path of the entry itself, not the /dev/null it links to.
  EXPECT_EQ(mapper.DevicePath(MakeComPortName(1)), (folder.path() / "ports" / "COM1").string());
  EXPECT_EQ(mapper.DevicePath(MakeComPortName(2)), "/dev/ttyS1");
}

TEST(PortMapperTest, ADanglingEntryStillPinsTheNumber) {
  const PortsFolder folder;
  folder.Link(3, folder.path() / "unplugged");
  const ComPortMapper mapper(folder.path(), SystemDeviceTable());
  // The link's target does not exist, yet COM3 does not fall back to the table's /dev/ttyS2.
  EXPECT_EQ(mapper.DevicePath(MakeComPortName(3)), (folder.path() / "ports" / "COM3").string());
}

TEST(PortMapperTest, WithAnEmptyTableOnlyEntriesMap) {
  const PortsFolder folder;
  folder.Link(200, "/dev/null");
  const ComPortMapper mapper = folder.Mapper();
  EXPECT_TRUE(mapper.DevicePath(MakeComPortName(200)).has_value());
  // The system table would give 1, 33 and 65 a device, so a value here would mean that it had
  // crept in.
  for (std::uint32_t port : {1u, 33u, 65u, 199u}) {
    EXPECT_FALSE(mapper.DevicePath(MakeComPortName(port)).has_value()) << port;
  }
}

TEST(PortMapperTest, AnIgnoredFolderLeavesEveryNameToTheTable) {
  const PortsFolder folder;
  folder.Link(1, "/dev/null");
  folder.Link(200, "/dev/null");
  const ComPortMapper mapper(folder.path(), SystemDeviceTable(), PortsFolderUse::kIgnored);
  EXPECT_EQ(mapper.DevicePath(MakeComPortName(1)), "/dev/ttyS0");
  EXPECT_FALSE(mapper.DevicePath(MakeComPortName(200)).has_value());
}

TEST(PortMapperTest, NamesTheProgramDoesNotBuildMapNowhere) {
  const PortsFolder folder;
  folder.Link(7, "/dev/null");
  const ComPortMapper mapper(folder.path(), SystemDeviceTable());
  ComPortName padded;
  // COM7 has an entry and would also have a default, /dev/ttyS6, so only the zero-padded spelling
  // can make this lookup fail.
  const std::string_view text = "\\\\.\\COM007";
  std::copy(text.begin(), text.end(), padded.bytes.begin());
  EXPECT_FALSE(mapper.DevicePath(padded).has_value());
  EXPECT_FALSE(mapper.DevicePath(ComPortName{}).has_value());
}

}  // namespace
}  // namespace velmora
