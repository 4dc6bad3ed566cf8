#pragma once

#include <string>
#include <string_view>

#include "chip_under_run.h"

namespace velmora::bench {

// One Update run through the command-line tool against `chip`, as a user types it in the chip's
// settings folder: velmora-cli update --part <part> --port COM1 <code file>, stdin closed.
// Empty when it exited with 0 and printed "PASS:"; else what went wrong.
[[nodiscard]] std::string RunThroughCli(const ChipUnderRun& chip, std::string_view part);

}  // namespace velmora::bench
