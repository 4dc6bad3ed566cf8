#pragma once

#include <string>

#include "production/chip_record.h"

namespace velmora {

// Where the records of a job go. A job begins only once its store has begun it; a chip's
// record is durable when RecordChip returns true. The calls come from several threads (the
// sockets'); an implementation serialises them itself.
class RecordStore {
 public:
  virtual ~RecordStore() = default;

  // Before any chip is touched. False, with why in `error`, when records cannot be kept: the
  // job must not start (production without a record is not allowed).
  [[nodiscard]] virtual bool BeginJob(const JobIdentity& job, std::string& error) = 0;
  // The record of one chip of the job begun last; false, with why, when it was not stored.
  [[nodiscard]] virtual bool RecordChip(const ChipRecord& chip, std::string& error) = 0;
  // After the last round.
  virtual void EndJob() {}
  // The job is ending (Stop, an interrupt, a window closing): from now on a wait for another
  // program's lock on the records ends at once, with the call that waited failing. A record that
  // needs no wait is still stored. Safe from any thread, while a socket's call waits.
  virtual void CancelWaits() noexcept {}
};

}  // namespace velmora
