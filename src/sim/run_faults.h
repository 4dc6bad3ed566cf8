#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "sim/fault_plan.h"

namespace velmora::sim {

// Faults that one run of a simulator has on top of the ones every run has: a chip that fails once
// among good runs, as a fixture meets it now and then.
struct RunFaults {
  std::uint32_t run = 1;  // counted as RunReport::number counts: 1 for the simulator's first run
  FaultPlan faults;
};

// The plan that run `run` is served with: `base` and every plan of `aimed` for that run.
[[nodiscard]] FaultPlan PlanForRun(const FaultPlan& base, std::span<const RunFaults> aimed,
                                   std::uint32_t run);

// "run 2: erase-bad-status; run 5: silent,finish-no-ack", in the order given; "" for none.
[[nodiscard]] std::string DescribeRunFaults(std::span<const RunFaults> aimed);

}  // namespace velmora::sim
