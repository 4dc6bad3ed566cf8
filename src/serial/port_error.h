#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace velmora {

// Why the last operation on a port gave 0: what was being done, and the system's own reason
// (errno, or GetLastError on Windows), kept where it happened so that the console can show a
// detail line under the fixed text of the error box.
struct PortError {
  std::string_view operation;  // a literal: "open", "exclusive lock", "read time-out", ...
  std::error_code error;

  // "exclusive lock: Resource temporarily unavailable"
  [[nodiscard]] std::string Describe() const {
    return std::string(operation) + ": " + error.message();
  }
};

// A port operation asked for while no port is open.
[[nodiscard]] inline PortError NoPortOpenError() {
  return {"no port open", std::make_error_code(std::errc::bad_file_descriptor)};
}

}  // namespace velmora
