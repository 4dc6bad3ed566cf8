#pragma once

#include <string>

#include "production/chip_record.h"

namespace velmora {

// One chip's record as one line of JSON (no line break), its keys in a fixed order: station,
// port, device, round, part, file, image_size, image_sha256, image_sum, result, step, error,
// start, end, duration_s, version.
[[nodiscard]] std::string ChipJsonLine(const JobIdentity& job, const ChipRecord& chip);

}  // namespace velmora
