/*
 * Checks the texts that explain a failed open: a hint chosen by the error code, and the detail for
 * a COM name without a device. The hint cases look for a telling fragment instead of the full
 * sentence, while the detail is compared whole.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "serial/port_hints.h"

namespace velmora {
namespace {

struct HintCase {
  int code;
  const char* contains;  // empty: no hint
};

// The codes come as the backend keeps them: errno values in the system category.
const HintCase kHints[] = {
    {EACCES, "dialout"}, {EPERM, "dialout"},     {EBUSY, "another program holds it"},
    {EAGAIN, "minicom"}, {ENOENT, "plugged in"}, {ENODEV, "plugged in"},
    {EIO, ""},           {ETIMEDOUT, ""},        {0, ""},
};

TEST(PosixPortHintsTest, UsualCausesHaveAHint) {
  for (const HintCase& c : kHints) {
    SCOPED_TRACE(c.code);
    const std::string hint(PortFailureHint(std::error_code(c.code, std::system_category())));
    if (*c.contains == '\0') {
      EXPECT_EQ(hint, "");
    } else {
      EXPECT_NE(hint.find(c.contains), std::string::npos) << hint;
      // The hint brings its own leading space and brackets, so it can follow an error message
      // directly.
      EXPECT_TRUE(hint.starts_with(" (") && hint.ends_with(")")) << hint;
    }
  }
}

TEST(PosixPortHintsTest, NoDeviceNamesThePortsFolderEntry) {
  EXPECT_EQ(NoDeviceDetail("COM200"),
            "COM200: no device; pin one with a link named ports/COM200 in the settings folder");
}

}  // namespace
}  // namespace velmora
