// The names that Windows opens as devices, not files: a code file by such a name is refused
// before it is opened.
#include "files/windows_device_path.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(NamesAWindowsDevice, DeviceNamespaceAndReservedNames) {
  struct Case {
    const char* path;
    bool device;
  };
  const Case cases[] = {
      {"\\\\.\\COM3", true},
      {"//./COM3", true},
      {"\\\\.\\PhysicalDrive0", true},
      {"\\\\?\\GLOBALROOT\\Device\\Serial0", true},
      {"\\\\?\\C:\\work\\blink.hex", false},
      {"\\\\?\\UNC\\server\\share\\blink.hex", false},
      {"COM1", true},
      {"com9", true},
      {"LPT1", true},
      {"nul", true},
      {"NUL.hex", true},
      {"C:\\work\\aux.bin", true},
      {"C:\\work\\Com1 .hex", true},
      {"C:con", true},
      {"C:\\work\\COM10.hex", false},
      {"C:\\work\\console.hex", false},
      {"C:\\work\\com.bin", false},
      {"C:\\nul\\blink.hex", false},
      {"blink.hex", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(NamesAWindowsDevice(c.path), c.device);
  }
}

}  // namespace
}  // namespace velmora
