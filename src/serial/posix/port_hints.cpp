/*
 * Supplies user-facing advice for port failures: a suffix chosen by error code, or a whole message
 * for a name without a device.
 */
#include "serial/port_hints.h"

#include "serial/port_error.h"
#include "serial/port_mapper.h"

namespace velmora {

std::string_view PortFailureHint(const std::error_code& error) {
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
    return " (on Linux, serial devices belong to the dialout group: sudo usermod -aG dialout "
           "$USER, then log in again)";
  }
  // OpenExclusive's non-blocking flock reports a held lock as EWOULDBLOCK, which equals EAGAIN on
  // Linux, hence the second condition.
  if (error == std::errc::device_or_resource_busy ||
      error == std::errc::resource_unavailable_try_again) {
    return " (another program holds it: a terminal program such as minicom or screen, "
           "ModemManager, a getty, or another Velmora)";
  }
  if (IsNoDeviceError(error)) {
    return " (is the adapter plugged in?)";
  }
  return "";
}

// COM97, just past the default table, gives "a link named ports/COM97".
std::string NoDeviceDetail(std::string_view shown) {
  // Only numbers past the default devices get here: the ports/ folder is the way to reach them.
  return std::string(shown) + ": no device; pin one with a link named " +
         std::string(kPortsFolderName) + "/" + std::string(shown) + " in the settings folder";
}

}  // namespace velmora
