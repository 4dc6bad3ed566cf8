#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmora::cli {

// Why the port shown as `shown` (COM3), which the probe did not list, cannot be used: other
// processes hold it, or its device is there and does not open (no permission, not a
// terminal). None when it has no device at all: then the name is what needs correcting.
[[nodiscard]] std::optional<std::string> WhyNotListed(const std::string& shown);

// "COM1, COM3", or "none".
[[nodiscard]] std::string JoinRows(const std::vector<std::string>& rows);

}  // namespace velmora::cli
