#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "isp/stop_request.h"
#include "production/chip_record.h"
#include "production/job.h"
#include "production/station_observer.h"
#include "serial/port_observer.h"

namespace velmora {

// Where a numbered chip's number comes from, asked on the socket's thread: a number once
// detection found a chip (an empty socket takes none), and leave to send the block that holds
// it, given only once the number is recorded as written.
class ChipNumbers {
 public:
  virtual ~ChipNumbers() = default;
  // The number for the chip just found; none, with why in `why`, when there is none for it
  // (the range is used up, or the records failed): the chip is then left as it is.
  [[nodiscard]] virtual std::optional<std::uint64_t> Reserve(std::string& why) = 0;
  // Records that `number` is about to reach the chip; false, with why, when that could not be
  // recorded: the chip must not get it.
  [[nodiscard]] virtual bool MarkWritten(std::uint64_t number, std::string& why) = 0;
};

// How one socket's chip ended: its record, or none when the socket sat the round out after
// detection because no number could be had for its chip (`skipped` says why).
struct ChipRun {
  std::optional<ChipRecord> record;
  std::string skipped;
};

// One socket's chip in one round, on the calling thread: the job's image (or, when `numbers`
// is given, the chip's own copy with its number) programmed by the Update command's steps
// without its boxes (detection with its DTR pulse and probes, the erase, the blocks, the finish
// exchange) on a port of the socket's own, closed again at the end. `abort` ends the run
// between two exchanges; the chip is then recorded as aborted. `trace`, when given, sees every
// byte. Tells `observer` of the socket's state and progress, but not of the end: the caller
// stores the record first.
[[nodiscard]] ChipRun ProgramChip(const Job& job, std::size_t socket, std::uint32_t round,
                                  const StopRequest& abort, StationObserver& observer,
                                  ChipNumbers* numbers, PortObserver* trace = nullptr);

}  // namespace velmora
