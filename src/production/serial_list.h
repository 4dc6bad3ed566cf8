#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The numbers of a --serial-list file, for identifiers that are no count (MAC addresses): one
// value a line, its hex digits two to a byte, written into the image as those bytes in that
// order. Pairs may be separated by ':' or '-' ("00:1A:2B:3C:4D:5E"); blank lines and lines
// starting with '#' are skipped. None, with the line and why in `error`, for a line that is
// no such value or a value that stands twice (a number is never given twice).
[[nodiscard]] std::optional<std::vector<std::vector<std::uint8_t>>> ParseSerialList(
    std::string_view text, std::string& error);

}  // namespace velmora
