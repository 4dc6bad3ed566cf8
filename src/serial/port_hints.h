#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace velmora {

// What a user can do about a port that failed, as this platform knows it; each backend has its
// own texts. The console shows them in the detail line under an error box.

// A hint to put after the system's reason, " (...)", for the usual causes of `error` on this
// platform (a port held by another program, missing permission, an adapter not plugged in);
// empty when there is none.
[[nodiscard]] std::string_view PortFailureHint(const std::error_code& error);

// The detail line for a port name that maps to no device (`shown` as the list shows it: COM3).
[[nodiscard]] std::string NoDeviceDetail(std::string_view shown);

}  // namespace velmora
