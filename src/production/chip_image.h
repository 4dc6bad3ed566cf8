#pragma once

#include <cstdint>
#include <vector>

#include "production/job.h"

namespace velmora {

// The chip's own copy of the job's image with `number` written where the job's rule says (the
// image grown to the field, when it ends before it). The job must number its chips and the
// number must lie in its range.
[[nodiscard]] std::vector<std::uint8_t> NumberedImage(const Job& job, std::uint64_t number);

}  // namespace velmora
