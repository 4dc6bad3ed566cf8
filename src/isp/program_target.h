#pragma once

#include <cstdint>
#include <span>

#include "isp/isp_run.h"
#include "serial/serial_port.h"
#include "view/dialog_view.h"

namespace velmora {

// Erases the chip and sends `image` (the first CodeSize bytes of the code buffer) in blocks of
// 128 bytes, the last one shorter, as split in `run`. True when the erase and every block were
// accepted. On failure the port stays open and nothing more is sent; only a refused erase shows
// a box of its own. A run asked to stop ends before the erase or before its next block, with
// no box; so does one whose block gate refuses a block.
[[nodiscard]] bool ProgramTarget(const IspRun& run, SerialPort& port,
                                 std::span<const std::uint8_t> image, DialogView& view);

}  // namespace velmora
