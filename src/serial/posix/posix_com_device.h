#pragma once

#include "serial/com_device.h"
#include "serial/line_latch.h"
#include "serial/posix/fd_wait.h"
#include "serial/posix/line_errors.h"
#include "serial/posix/low_latency.h"
#include "serial/posix/unique_fd.h"

namespace velmora::posix {

// A terminal held exclusively. Transfers run on a non-blocking descriptor and wait in poll()
// against a monotonic deadline, so that no read or write outlasts its time-out whatever the
// device does. A line error or a hang-up latches: every later read and write fails at once
// until the device is closed and opened again.
class PosixComDevice final : public ComDevice {
 public:
  explicit PosixComDevice(UniqueFd fd);
  ~PosixComDevice() override;
  PosixComDevice(const PosixComDevice&) = delete;
  PosixComDevice& operator=(const PosixComDevice&) = delete;

  [[nodiscard]] ConfigureResult Configure(const LineSettings& settings) override;
  [[nodiscard]] bool SetTimeouts(const ComTimeouts& timeouts) override;
  [[nodiscard]] bool ReadByte(std::uint8_t& byte) override;
  [[nodiscard]] bool Write(std::span<const std::uint8_t> bytes) override;
  [[nodiscard]] bool SetDtr(bool raised) override;
  [[nodiscard]] bool Close() override;
  [[nodiscard]] const PortError& LastError() const override { return error_; }

 private:
  [[nodiscard]] bool Fail(const PortError& error) { return latch_.Fail(error); }
  // False (with the reason) when the port is closed, latched, or a line error just showed.
  [[nodiscard]] bool Usable();
  [[nodiscard]] bool LineStillClean() { return latch_.LineStillClean(line_errors_, fd_.get()); }
  // Handles a read or write that gave -1: true when the caller should wait and try again.
  [[nodiscard]] bool RetryableAfter(std::string_view operation);
  [[nodiscard]] bool WaitUntilReady(short events, const Deadline& deadline,
                                    std::string_view timeout_operation);

  UniqueFd fd_;
  ComTimeouts timeouts_;
  LineErrorWatch line_errors_;
  LowLatency low_latency_;
  PortError error_;
  LineLatch latch_{error_};
};

}  // namespace velmora::posix
