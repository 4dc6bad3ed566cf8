#pragma once

#include <string>

#include "chip_under_run.h"

namespace velmora::bench {

// One Update run as a user makes it in the window, against `chip`: a MainWindow over the chip's
// settings folder (only its ports/ entries count), start-up, shown, Load File of the chip's
// code file, the part of row `part_row`, Update; every box closed with OK at once. The run goes
// on the window's own run thread while this thread serves the window's events. Empty when the
// window ended the run with its pass box and nothing else; else what went wrong.
[[nodiscard]] std::string RunThroughWindow(const ChipUnderRun& chip, int part_row);

}  // namespace velmora::bench
