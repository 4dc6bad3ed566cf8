#include "isp/port_failure_detail.h"

namespace velmora {
namespace {

std::string_view Hint(const std::error_code& error) {
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
    return " (on Linux, serial devices belong to the dialout group: sudo usermod -aG dialout "
           "$USER, then log in again)";
  }
  if (error == std::errc::device_or_resource_busy ||
      error == std::errc::resource_unavailable_try_again) {
    return " (another program holds it: a terminal program such as minicom or screen, "
           "ModemManager, a getty, or another Velmora)";
  }
  if (error == std::errc::no_such_file_or_directory || error == std::errc::no_such_device) {
    return " (is the adapter plugged in?)";
  }
  return "";
}

}  // namespace

std::string PortFailureDetail(const ComPortName& name, const SerialPort& port) {
  const std::string shown(name.Shown());
  if (port.DevicePath().empty()) {
    return shown + ": no device; pin one with a link named ports/" + shown +
           " in the settings folder";
  }
  const PortError& error = port.LastError();
  return port.DevicePath() + ": " + error.Describe() + std::string(Hint(error.error));
}

}  // namespace velmora
