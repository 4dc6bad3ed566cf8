/*
 * Turns a failed port operation's error code into a short hint for the user by searching a small
 * fixed table. A code of another category, or one not in the table, gives an empty text. Each hint
 * begins with a space, so it can follow a message directly.
 */
#include "serial/port_hints.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

namespace velmora {
namespace {

struct Hint {
  DWORD code;
  std::string_view text;
};

constexpr std::string_view kInUse = " (in use by another program)";
constexpr std::string_view kNoSuchPort = " (no such port: is the adapter plugged in?)";
constexpr std::string_view kGone = " (the adapter stopped answering: was it unplugged?)";

// The four kGone codes are the same four that IsDeviceGoneError tests, so keep the two lists
// alike.
constexpr Hint kHints[] = {
    {ERROR_ACCESS_DENIED, kInUse},       {ERROR_SHARING_VIOLATION, kInUse},
    {ERROR_FILE_NOT_FOUND, kNoSuchPort}, {ERROR_PATH_NOT_FOUND, kNoSuchPort},
    {ERROR_BAD_COMMAND, kGone},          {ERROR_GEN_FAILURE, kGone},
    {ERROR_DEVICE_NOT_CONNECTED, kGone}, {ERROR_DEVICE_REMOVED, kGone},
};

}  // namespace

std::string_view PortFailureHint(const std::error_code& error) {
  // Only the system's own codes have a hint; a time-out or line error of ours explains itself.
  if (error.category() != std::system_category()) return "";
  const auto hint = std::find_if(std::begin(kHints), std::end(kHints), [&error](const Hint& h) {
    // error_code holds an int, and Win32Error stores the DWORD with this same cast.
    return static_cast<int>(h.code) == error.value();
  });
  return hint == std::end(kHints) ? std::string_view{} : hint->text;
}

std::string NoDeviceDetail(std::string_view shown) {
  return std::string(shown) + ": no such port";
}

}  // namespace velmora
