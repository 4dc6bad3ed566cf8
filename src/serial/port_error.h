#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace velmora {

// Why the last operation on a port failed (gave false): what was being done, and the system's
// own reason (errno, or GetLastError on Windows), kept where it happened so that the console can
// show a detail line under the fixed text of the error box. It owns its text, so it may be
// kept and copied anywhere.
struct PortError {
  std::string operation;  // "open", "exclusive lock", "read time-out", ...
  std::error_code error;

  // "exclusive lock: Resource temporarily unavailable"
  [[nodiscard]] std::string Describe() const { return operation + ": " + error.message(); }
};

// A port operation asked for while no port is open.
[[nodiscard]] inline PortError NoPortOpenError() {
  return {"no port open", std::make_error_code(std::errc::bad_file_descriptor)};
}

// Whether `error` says that there is no device behind the name at all (nothing plugged in),
// rather than one that would not open.
[[nodiscard]] inline bool IsNoDeviceError(const std::error_code& error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::no_such_device;
}

}  // namespace velmora
