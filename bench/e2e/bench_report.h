#pragma once

#include <string_view>
#include <vector>

#include "pause_check.h"
#include "read_wake_check.h"
#include "run_floor.h"
#include "timed_update.h"

namespace velmora::bench {

// The machine's load averages, from the system, as one line.
void PrintLoad();

// A whole run against its floor; the ratio of the two, or 0 when the run did not pass.
double PrintUpdateRun(const UpdateSetup& setup, const TimedUpdate& run, double goal_ratio);

// Detection against a silent chip: how long until it gave up, and the cost of one probe.
// The time DetectTarget took, in ms.
double PrintSilentDetection(const TimedUpdate& run, double goal_low_ms, double goal_high_ms);

void PrintPauses(const std::vector<PauseOvershoot>& pauses);
void PrintReadWakes(const ReadWakes& wakes);

// The processor time of the run's thread, absolute and as a share of the run; in ms.
double PrintCpuTime(const TimedUpdate& run);

// Least, median and most of one figure of each run, and of the processor time of each.
void PrintRunSpread(std::string_view figure, std::vector<double> figures,
                    std::vector<double> cpu_ms);

}  // namespace velmora::bench
