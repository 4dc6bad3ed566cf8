/*
 * Checks how COM port numbers map to the device paths Windows opens, with a folder set up to show
 * that its contents play no part.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "serial/com_device.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

// Windows opens its ports by their own names; a ports/ folder means nothing there.
TEST(Win32PortsTest, EveryNameIsItsOwnDevice) {
  const testing::TempDir folder;
  std::filesystem::create_directory(folder.path() / "ports");
  // A decoy with the name of port 3: the mapper is given this folder, yet COM3 must still map to
  // its own device path.
  std::ofstream(folder.path() / "ports" / "COM3") << "not a device";
  const ComPortMapper mapper(folder.path(), SystemDeviceTable());
  const struct {
    std::uint32_t port;
    const char* device;
  } kCases[] = {
      {1, "\\\\.\\COM1"},   {3, "\\\\.\\COM3"},     {9, "\\\\.\\COM9"},
      {10, "\\\\.\\COM10"}, {100, "\\\\.\\COM100"}, {256, "\\\\.\\COM256"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.port);
    EXPECT_EQ(mapper.DevicePath(MakeComPortName(c.port)), c.device);
  }
  // A default-made name gives no path at all.
  EXPECT_FALSE(mapper.DevicePath(ComPortName{}).has_value());
}

}  // namespace
}  // namespace velmora
