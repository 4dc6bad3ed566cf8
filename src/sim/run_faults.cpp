/*
 * Picks out the faults aimed at a run, to combine or to describe them.
 */
#include "sim/run_faults.h"

namespace velmora::sim {

FaultPlan PlanForRun(const FaultPlan& base, std::span<const RunFaults> aimed, std::uint32_t run) {
  FaultPlan plan = base;
  for (const RunFaults& faults : aimed) {
    // Entries for the same run merge in list order, so the last one's value wins.
    if (faults.run == run) MergeFaults(faults.faults, plan);
  }
  return plan;
}

std::string DescribeRunFaults(std::span<const RunFaults> aimed) {
  std::string text;
  for (const RunFaults& faults : aimed) {
    if (!text.empty()) text += "; ";
    text += "run " + std::to_string(faults.run) + ": " + DescribeFaults(faults.faults);
  }
  return text;
}

}  // namespace velmora::sim
