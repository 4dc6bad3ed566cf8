#pragma once

#include <string_view>

#include "serial/com_device.h"
#include "serial/line_latch.h"
#include "serial/win32/line_errors.h"
#include "serial/win32/unique_handle.h"

namespace velmora::win32 {

// A port held exclusively. Transfers are synchronous ReadFile and WriteFile calls that the
// driver ends by the port's time-outs. A line error (fAbortOnError aborts the transfer, or
// ClearCommError reports one) or a device that went away latches: every later read and write
// fails at once until the port is closed and opened again.
class Win32ComDevice final : public ComDevice {
 public:
  explicit Win32ComDevice(UniqueHandle handle);
  ~Win32ComDevice() override;
  Win32ComDevice(const Win32ComDevice&) = delete;
  Win32ComDevice& operator=(const Win32ComDevice&) = delete;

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
  [[nodiscard]] bool LineStillClean() { return latch_.LineStillClean(line_errors_, handle_.get()); }
  // Handles a ReadFile or WriteFile that gave 0; always false.
  [[nodiscard]] bool TransferFailed(std::string_view operation);
  // Handles a transfer that moved fewer bytes than asked: the time-outs ran out; always false.
  [[nodiscard]] bool TimedOut(std::string_view operation);

  UniqueHandle handle_;
  LineErrorWatch line_errors_;
  PortError error_;
  LineLatch latch_{error_};
};

}  // namespace velmora::win32
