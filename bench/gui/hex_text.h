#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmora::bench {

// `image` from address 0 as Intel HEX text: an extended linear address record (type 04) at
// each 64 KiB boundary, data records of 16 bytes (the last one shorter if need be), each line
// ended by CR LF, and the end record ":00000001FF".
[[nodiscard]] std::string IntelHexText(std::span<const std::uint8_t> image);

}  // namespace velmora::bench
