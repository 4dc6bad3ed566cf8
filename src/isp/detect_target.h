#pragma once

#include <span>

#include "isp/isp_run.h"
#include "serial/serial_port.h"
#include "view/dialog_view.h"

namespace velmora {

// Finds the boot loader on the port selected in the port list while the user resets the chip:
// probes at 9600 baud up to 600 times, then re-opens the port at the rate the chip names.
// True with the port open at that rate and the 1000 ms time-out. False with no port open, after
// a box of its own where one belongs (none when the chip never answered, none when the run was
// asked to stop: that is looked at before every probe and once more after the chip's rate is
// known).
[[nodiscard]] bool DetectTarget(IspRun& run, SerialPort& port,
                                std::span<const ComPortName> port_list, DialogView& view);

}  // namespace velmora
