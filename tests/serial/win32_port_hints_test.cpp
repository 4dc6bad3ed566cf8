/*
 * Checks the words added to a port failure on Windows: a table pairs error codes with the hint
 * expected for each, and a second test pins the text for a missing device.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <system_error>

#include "serial/port_hints.h"

namespace velmora {
namespace {

struct HintCase {
  const char* name;
  std::error_code error;
  const char* hint;
};

// The category is part of the error: the same number under std::generic_category is a different
// error and may call for a different hint.
std::error_code System(DWORD code) {
  return {static_cast<int>(code), std::system_category()};
}

TEST(Win32PortHintsTest, UsualCausesHaveAHint) {
  const HintCase kHints[] = {
      {"AccessDenied", System(ERROR_ACCESS_DENIED), " (in use by another program)"},
      {"SharingViolation", System(ERROR_SHARING_VIOLATION), " (in use by another program)"},
      {"FileNotFound", System(ERROR_FILE_NOT_FOUND), " (no such port: is the adapter plugged in?)"},
      {"GenFailure", System(ERROR_GEN_FAILURE),
       " (the adapter stopped answering: was it unplugged?)"},
      {"InvalidParameter", System(ERROR_INVALID_PARAMETER), ""},
      // Our own reasons are generic codes: the number 5 there is not "access denied".
      {"GenericCodeWithTheSameNumber", {ERROR_ACCESS_DENIED, std::generic_category()}, ""},
      {"TimeOut", std::make_error_code(std::errc::timed_out), ""},
  };
  for (const HintCase& c : kHints) {
    SCOPED_TRACE(c.name);
    // Wrapping the hint in std::string makes this a comparison of text, not of pointers.
    EXPECT_EQ(std::string(PortFailureHint(c.error)), c.hint);
  }
}

TEST(Win32PortHintsTest, NoDeviceSaysNothingOfAPortsFolder) {
  EXPECT_EQ(NoDeviceDetail("COM3"), "COM3: no such port");
}

}  // namespace
}  // namespace velmora
