#include "serial/win32/win32_com_device.h"

#include "serial/win32/comm_state.h"
#include "serial/win32/comm_timeouts.h"
#include "serial/win32/exclusive_open.h"
#include "serial/win32/win32_error.h"

namespace velmora::win32 {
namespace {

PortError TimeoutError(std::string_view operation) {
  return {std::string(operation), std::make_error_code(std::errc::timed_out)};
}

}  // namespace

Win32ComDevice::Win32ComDevice(UniqueHandle handle) : handle_(std::move(handle)) {
  line_errors_.Start(handle_.get());
}

Win32ComDevice::~Win32ComDevice() {
  if (handle_) (void)Close();  // a close nobody asked for has nobody to tell
}

ConfigureResult Win32ComDevice::Configure(const LineSettings& settings) {
  if (!handle_) {
    error_ = NoPortOpenError();
    return ConfigureResult::kNotRead;
  }
  return ApplyCommState(handle_.get(), settings, error_);
}

bool Win32ComDevice::SetTimeouts(const ComTimeouts& timeouts) {
  if (!handle_) return Fail(NoPortOpenError());
  return ApplyCommTimeouts(handle_.get(), timeouts, error_);
}

bool Win32ComDevice::ReadByte(std::uint8_t& byte) {
  if (!Usable()) return false;
  std::uint8_t got_byte = 0;
  DWORD got = 0;
  if (::ReadFile(handle_.get(), &got_byte, 1, &got, nullptr) == 0) {
    return TransferFailed("ReadFile");
  }
  if (got != 1) return TimedOut("read time-out");
  // A byte that came with a line error is not handed out.
  if (!LineStillClean()) return false;
  byte = got_byte;
  return true;
}

bool Win32ComDevice::Write(std::span<const std::uint8_t> bytes) {
  if (!Usable()) return false;
  if (bytes.empty()) return true;
  // SerialPort passes at most a 32-bit count, so the size fits a DWORD.
  const auto count = static_cast<DWORD>(bytes.size());
  DWORD written = 0;
  if (::WriteFile(handle_.get(), bytes.data(), count, &written, nullptr) == 0) {
    return TransferFailed("WriteFile");
  }
  if (written != count) return TimedOut("write time-out");
  return true;
}

bool Win32ComDevice::SetDtr(bool raised) {
  if (!handle_) return Fail(NoPortOpenError());
  if (::EscapeCommFunction(handle_.get(), raised ? SETDTR : CLRDTR) != 0) return true;
  return Fail(
      Win32Error(raised ? "EscapeCommFunction (raise DTR)" : "EscapeCommFunction (drop DTR)"));
}

bool Win32ComDevice::Close() {
  if (!handle_) return Fail(NoPortOpenError());
  PortError error;
  return handle_.Close(error) || Fail(error);
}

bool Win32ComDevice::Usable() {
  if (!handle_) return Fail(NoPortOpenError());
  return latch_.Usable(line_errors_, handle_.get());
}

bool Win32ComDevice::TransferFailed(std::string_view operation) {
  const DWORD code = ::GetLastError();
  const PortError error = Win32Error(operation, code);
  if (code == ERROR_OPERATION_ABORTED) {
    // fAbortOnError: a line error aborted the transfer. Its flags name it better than the
    // abort does; either way the port stays failed until it is opened again.
    return LineStillClean() ? latch_.Latch(error) : false;
  }
  return IsDeviceGoneError(code) ? latch_.Latch(error) : Fail(error);
}

bool Win32ComDevice::TimedOut(std::string_view operation) {
  // A line error during the wait ends the transfer as that error, not as a time-out.
  if (!LineStillClean()) return false;
  return Fail(TimeoutError(operation));
}

}  // namespace velmora::win32

namespace velmora {

std::unique_ptr<ComDevice> OpenComDevice(const std::string& path, PortError& error) {
  win32::UniqueHandle handle = win32::OpenExclusive(path, error);
  if (!handle) return nullptr;
  return std::make_unique<win32::Win32ComDevice>(std::move(handle));
}

}  // namespace velmora
