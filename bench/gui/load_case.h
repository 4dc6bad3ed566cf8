#pragma once

#include <cstdint>

namespace velmora::bench {

// Load File of a 128 KiB image, as raw binary and as Intel HEX, `runs` times each, in a started
// window: timed from the click on "Load File" until the three fields show the file and the hex
// view has painted its rows. False when a load failed or showed something else.
[[nodiscard]] bool RunLoadCase(std::uint32_t runs);

}  // namespace velmora::bench
