#pragma once

#include <optional>

#include "serial/port_error.h"

namespace velmora {

// A failure that outlasts the transfer it ended: after a line error or a hang-up every read and
// write fails at once, with that reason, until the port is closed and opened again (a new
// device object, so a new latch). Both back ends keep one; it writes each failure into the
// device's last error, whose place it is given.
class LineLatch {
 public:
  explicit LineLatch(PortError& last_error) : last_error_(last_error) {}
  LineLatch(const LineLatch&) = delete;
  LineLatch& operator=(const LineLatch&) = delete;

  // False, with `error` as the last error; nothing latches.
  [[nodiscard]] bool Fail(const PortError& error) {
    last_error_ = error;
    return false;
  }

  // False, with `error` as the last error and as the reason of every later transfer.
  [[nodiscard]] bool Latch(const PortError& error) {
    latched_ = error;
    return Fail(error);
  }

  // Whether the line shows no new error by `watch` (the back end's LineErrorWatch); an error
  // it reports latches.
  template <typename Watch, typename Handle>
  [[nodiscard]] bool LineStillClean(const Watch& watch, Handle handle) {
    PortError error;
    if (watch.Check(handle, error) == Watch::Verdict::kClean) return true;
    return Latch(error);
  }

  // Whether a transfer may begin: false with the latched reason after a latched failure, or
  // when the line shows a new error.
  template <typename Watch, typename Handle>
  [[nodiscard]] bool Usable(const Watch& watch, Handle handle) {
    if (latched_) return Fail(*latched_);
    return LineStillClean(watch, handle);
  }

  [[nodiscard]] bool Latched() const { return latched_.has_value(); }

 private:
  PortError& last_error_;
  std::optional<PortError> latched_;  // what ended transfers until the next open
};

}  // namespace velmora
