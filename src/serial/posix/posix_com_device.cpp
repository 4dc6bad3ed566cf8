#include "serial/posix/posix_com_device.h"

#include <poll.h>
#include <unistd.h>

#include <optional>

#include "serial/posix/exclusive_open.h"
#include "serial/posix/modem_lines.h"
#include "serial/posix/termios_settings.h"

namespace velmora::posix {
namespace {

PortError HangUpError() {
  return {"hang-up", std::make_error_code(std::errc::io_error)};
}

PortError TimeoutError(std::string_view operation) {
  return {std::string(operation), std::make_error_code(std::errc::timed_out)};
}

}  // namespace

PosixComDevice::PosixComDevice(UniqueFd fd) : fd_(std::move(fd)) {
  // Errors counted before we came do not concern us.
  line_errors_.Start(fd_.get());
}

PosixComDevice::~PosixComDevice() {
  if (fd_) (void)Close();  // a close nobody asked for has nobody to tell
}

ConfigureResult PosixComDevice::Configure(const LineSettings& settings) {
  if (!fd_) {
    error_ = NoPortOpenError();
    return ConfigureResult::kNotRead;
  }
  const ConfigureResult result = ApplyLineSettings(fd_.get(), settings, error_);
  if (result != ConfigureResult::kApplied) return result;
  if (!DropDtrAndRts(fd_.get(), error_)) return ConfigureResult::kRefused;
  low_latency_.Request(fd_.get());
  return ConfigureResult::kApplied;
}

bool PosixComDevice::SetTimeouts(const ComTimeouts& timeouts) {
  if (!fd_) return Fail(NoPortOpenError());
  timeouts_ = timeouts;
  return true;
}

bool PosixComDevice::ReadByte(std::uint8_t& byte) {
  if (!Usable()) return false;
  const Deadline deadline = DeadlineAfter(ReadTimeLimitMs(timeouts_, 1));
  for (;;) {
    std::uint8_t got = 0;
    const ssize_t count = ::read(fd_.get(), &got, 1);
    if (count == 1) {
      // A byte that came with a line error is not handed out.
      if (!LineStillClean()) return false;
      byte = got;
      return true;
    }
    // With VMIN = 1 a terminal reads 0 bytes only once it has hung up.
    if (count == 0) return latch_.Latch(HangUpError());
    if (!RetryableAfter("read")) return false;
    if (!WaitUntilReady(POLLIN, deadline, "read time-out")) return false;
  }
}

bool PosixComDevice::Write(std::span<const std::uint8_t> bytes) {
  if (!Usable()) return false;
  const Deadline deadline =
      DeadlineAfter(WriteTimeLimitMs(timeouts_, static_cast<std::uint32_t>(bytes.size())));
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd_.get(), bytes.data(), bytes.size());
    if (count > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(count));
      continue;
    }
    // Nothing taken (a full output queue): wait until there is room.
    if (count < 0 && !RetryableAfter("write")) return false;
    if (!WaitUntilReady(POLLOUT, deadline, "write time-out")) return false;
  }
  return true;
}

bool PosixComDevice::SetDtr(bool raised) {
  if (!fd_) return Fail(NoPortOpenError());
  return SetDtrLine(fd_.get(), raised, error_);
}

bool PosixComDevice::Close() {
  if (!fd_) return Fail(NoPortOpenError());
  // Every step runs; the first failure is the one reported.
  std::optional<PortError> first;
  PortError step;
  if (!low_latency_.Restore(fd_.get(), step)) first = first.value_or(step);
  if (!ReleaseExclusive(fd_.get(), step)) first = first.value_or(step);
  if (!fd_.Close(step)) first = first.value_or(step);  // the lock goes with the descriptor
  return first ? Fail(*first) : true;
}

bool PosixComDevice::Usable() {
  if (!fd_) return Fail(NoPortOpenError());
  return latch_.Usable(line_errors_, fd_.get());
}

bool PosixComDevice::RetryableAfter(std::string_view operation) {
  const int code = errno;
  if (code == EAGAIN || code == EINTR) return true;
  const PortError error = ErrnoError(operation, code);
  return IsHangUpError(code) ? latch_.Latch(error) : Fail(error);
}

bool PosixComDevice::WaitUntilReady(short events, const Deadline& deadline,
                                    std::string_view timeout_operation) {
  PortError error;
  switch (WaitForFd(fd_.get(), events, deadline, error)) {
    case WaitResult::kReady:
      return true;
    case WaitResult::kTimedOut:
      // A line error during the wait ends the transfer as that error, not as a time-out.
      if (!LineStillClean()) return false;
      return Fail(TimeoutError(timeout_operation));
    case WaitResult::kHangUp:
      return latch_.Latch(HangUpError());
    case WaitResult::kFailed:
      return Fail(error);
  }
  return false;
}

}  // namespace velmora::posix

namespace velmora {

std::unique_ptr<ComDevice> OpenComDevice(const std::string& path, PortError& error) {
  posix::UniqueFd fd = posix::OpenExclusive(path, error);
  if (!fd) return nullptr;
  // Opening a port raises DTR and RTS: drop them before any other setting, so a board that
  // resets on DTR sees as short a pulse as the system allows. Only now that the port is ours:
  // the lines of a port that another program holds are not ours to touch.
  if (!posix::DropDtrAndRts(fd.get(), error)) return nullptr;
  return std::make_unique<posix::PosixComDevice>(std::move(fd));
}

}  // namespace velmora
