#pragma once

#include <cstdint>

namespace velmora::bench {

// A 128 KiB Update of part KX111 at 115200 baud through the window and through velmora-cli,
// `runs` times each, alternating (window, cli, window, ...) so that a drift of the machine hits
// both alike. Each run has a fresh settings folder and chip and is timed on the chip's clock.
// False when any run failed; a failed run is reported as an error, never as a time.
[[nodiscard]] bool RunRunCase(std::uint32_t runs);

}  // namespace velmora::bench
