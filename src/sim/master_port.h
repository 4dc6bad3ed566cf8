#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/file_descriptor.h"
#include "sim/sim_time.h"
#include "sim/stop_signal.h"

namespace velmora::sim {

enum class PortEvent {
  kInput,     // the host wrote something: Read() it
  kDeadline,  // the deadline passed
  kHostLeft,  // the host closed its end
  kHostBack,  // the host opened its end again
  kStop,      // the stop signal was raised
  kError,     // the pseudo-terminal failed; error() says how
};

// The chip's end of the pseudo-terminal. It knows whether the host holds its end open: Linux
// reports a hang-up on the master while no slave is open, and keeps reporting it, so while the
// host is away the port looks again every kHostAwayPollInterval instead of waiting on it.
class MasterPort {
 public:
  MasterPort(FileDescriptor master, const StopSignal& stop)
      : master_(std::move(master)), stop_(stop) {}

  // Waits for the first of: input, the deadline (none: no limit), the host leaving or coming
  // back, the stop signal.
  [[nodiscard]] PortEvent Wait(std::optional<SimTime> deadline);
  // Takes everything the host has written so far; false on a failure of the port.
  [[nodiscard]] bool Read(std::vector<std::uint8_t>& bytes);
  // Hands one byte to the host; false when it did not get there (the host is away, or has
  // stopped reading). The run goes on either way, as on a real line.
  [[nodiscard]] bool Write(std::uint8_t byte);
  // Closes the chip's end: the host sees the line hang up, and loses what it has not read.
  void HangUp() { master_.Close(); }
  // Before the chip's end closes: waits until the host has closed its end too, but no longer
  // than `most` after the last byte went out, so that the host can read that byte first.
  void Linger(Nanos most);

  [[nodiscard]] bool host_present() const { return host_present_; }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  [[nodiscard]] PortEvent WaitWithHost(std::optional<SimTime> deadline);
  [[nodiscard]] PortEvent WaitWithoutHost(std::optional<SimTime> deadline);
  [[nodiscard]] PortEvent Fail(const std::string& what);

  // The host closed its end: no host until one opens it again.
  void HostGone();

  FileDescriptor master_;
  const StopSignal& stop_;
  bool host_present_ = true;  // a fresh master reports no hang-up until a host came and went
  std::optional<SimTime> last_write_;
  std::string error_;
};

inline constexpr Nanos kHostAwayPollInterval = std::chrono::milliseconds(1);
// Long enough for a host that waits on a read to take the last byte, on a busy machine too.
inline constexpr Nanos kCloseLinger = std::chrono::milliseconds(500);

}  // namespace velmora::sim
