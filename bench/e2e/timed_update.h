#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/isp_dlg.h"
#include "phase_times.h"
#include "sim/run_report.h"
#include "sim/sim_options.h"
#include "support/scratch_folder.h"
#include "support/test_image.h"

namespace velmora::bench {

// One Update run as a user makes it: a fresh settings folder, the simulator linked as
// ports/COM1, the window's logic over a view that notes the time of every status and box.
struct UpdateSetup {
  std::uint32_t code_size = 131072;
  std::string part = "KX111";
  sim::SimOptions chip;  // its link is set per run
  // The simulator's thread wakes for each of its replies as close to the model's time as the
  // system allows: a real chip has no timer slack. False leaves it at the system's default.
  bool fine_chip_timer = true;
};

struct TimedUpdate {
  std::string error;  // not empty: the run could not be set up or watched
  UpdateOutcome outcome = UpdateOutcome::kNotRun;
  std::vector<std::string> boxes;
  Nanos on_update{};  // the whole call
  Nanos cpu{};        // the processor time the call used (it runs on the calling thread)
  PhaseTimes phases;  // valid after a pass
  Nanos detection{};  // from the detection status to "found" or "not found"
  bool image_matches = false;
  sim::RunReport chip;  // the run as the chip saw it
};

using support::ScratchFolder;
using support::TestImage;
using support::WriteFileBytes;

[[nodiscard]] TimedUpdate RunTimedUpdate(const UpdateSetup& setup);

}  // namespace velmora::bench
