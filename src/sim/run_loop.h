#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/master_port.h"
#include "sim/run_board.h"
#include "sim/sim_options.h"

namespace velmora::sim {

// Bytes that the host sent and that belong to the next run, with the time they were seen.
struct CarriedBytes {
  std::vector<std::uint8_t> bytes;
  SimTime seen{};
};

struct RunOutcome {
  RunEnd end = RunEnd::kStopped;
  std::optional<RunTimes> times;  // none when no byte came: that was no run
  CarriedBytes carried;  // after kRestarted: the probe that started the next run, and what followed
};

// Serves one run on `port` and publishes it on `board` as it goes; the caller ends it on the
// board. The chip misbehaves as `faults` says (the run's own plan: options.faults are not read
// here); it hears the carried bytes first, then whatever the host writes.
[[nodiscard]] RunOutcome ServeRun(const SimOptions& options, const FaultPlan& faults,
                                  MasterPort& port, RunBoard& board, const CarriedBytes& carried);

// After the hang-up fault's block status is out, the line stays up this long, so that the host
// surely has the status before its line goes dead.
inline constexpr Nanos kHangUpHold = std::chrono::milliseconds(100);

}  // namespace velmora::sim
