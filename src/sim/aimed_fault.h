#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/fault_plan.h"

namespace velmora::sim {

// A fault as --fault names it, for every chip of a fixture or aimed at one:
//   FAULT            every run of every chip
//   FAULT@CHIP       every run of the chip called CHIP (its link's file name: COM2)
//   FAULT@CHIP:RUN   only that chip's RUN-th run, counted from 1
// where FAULT is what AddFault reads, value included: block-bad-status=3@COM2:2.
struct AimedFault {
  FaultPlan faults;
  std::string chip;                  // empty: every chip
  std::optional<std::uint32_t> run;  // none: every run
};

// Reads `text` into `fault`. On failure `fault` is unchanged and `error` says why. Whether a chip
// of that name exists is the caller's to check: only it knows the fixture.
[[nodiscard]] bool ParseAimedFault(std::string_view text, AimedFault& fault, std::string& error);

}  // namespace velmora::sim
