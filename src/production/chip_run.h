#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "isp/stop_request.h"
#include "production/chip_record.h"
#include "production/production_job.h"
#include "production/production_observer.h"
#include "serial/port_observer.h"

namespace velmora {

// One socket's chip in one round, on the calling thread: `image` (the job's, or the chip's own
// copy with its number) programmed by the Update command's steps without
// its boxes (detection with its DTR pulse and probes, the erase, the blocks, the finish
// exchange) on a port of the socket's own, closed again at the end. `abort` ends the run
// between two exchanges; the chip is then recorded as aborted. `trace`, when given, sees every
// byte. Tells `observer` of the socket's state and progress, but not of the end: the caller
// stores the record first.
[[nodiscard]] ChipRecord ProgramChip(const ProductionJob& job, std::size_t socket,
                                     std::uint32_t round, std::span<const std::uint8_t> image,
                                     const StopRequest& abort, ProductionObserver& observer,
                                     PortObserver* trace = nullptr);

}  // namespace velmora
