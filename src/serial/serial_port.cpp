#include "serial/serial_port.h"

#include <optional>

namespace velmora {
namespace {

PortError NoDeviceError() {
  return {"no device for this port name", std::make_error_code(std::errc::no_such_device)};
}

}  // namespace

SerialPort::~SerialPort() {
  if (ComPort) (void)ComPort->Close();  // nobody is left to tell
}

bool SerialPort::OpenComPort(const ComPortName& name, std::uint32_t baud,
                             std::uint32_t timeout_ms) {
  if (ComPort) (void)CloseComPort();
  // 1. Find and open the device, exclusively; on failure no port is open.
  const std::optional<std::string> path = mapper_.DevicePath(name);
  device_path_ = path.value_or(std::string());
  if (!path) return Fail(NoDeviceError());
  ComPort = open_device_(*path, last_error_);
  if (!ComPort) return false;
  // 2. Line settings: 8 data bits, parity checking off, no parity, one stop bit. A refusal has
  //    already closed the port.
  if (!ConfigureComPort(baud, 8, 0, kNoParity, kOneStopBit)) {
    DropAfterFailure();
    return false;
  }
  // 3. Time-outs (t, 1, t, 1, t).
  if (!SetComTimeouts(timeout_ms, 1, timeout_ms, 1, timeout_ms)) {
    DropAfterFailure();
    return false;
  }
  return true;
}

bool SerialPort::ConfigureComPort(std::uint32_t baud, std::uint8_t data_bits,
                                  std::uint8_t parity_flag, std::uint8_t parity,
                                  std::uint8_t stop_bits) {
  if (!ComPort) return Fail(NoPortOpenError());
  const LineSettings settings{baud, data_bits, (parity_flag & 1) != 0, parity, stop_bits};
  switch (ComPort->Configure(settings)) {
    case ConfigureResult::kApplied:
      return true;
    case ConfigureResult::kNotRead:
      return DeviceFailed();
    case ConfigureResult::kRefused:
      last_error_ = ComPort->LastError();
      DropAfterFailure();
      return false;
  }
  return false;
}

bool SerialPort::SetComTimeouts(std::uint32_t read_interval_ms, std::uint32_t read_multiplier_ms,
                                std::uint32_t read_constant_ms, std::uint32_t write_multiplier_ms,
                                std::uint32_t write_constant_ms) {
  if (!ComPort) return Fail(NoPortOpenError());
  const ComTimeouts timeouts{read_interval_ms, read_multiplier_ms, read_constant_ms,
                             write_multiplier_ms, write_constant_ms};
  return ComPort->SetTimeouts(timeouts) || DeviceFailed();
}

bool SerialPort::ReadComByte(std::uint8_t& byte) {
  if (!ComPort) return Fail(NoPortOpenError());
  if (!ComPort->ReadByte(byte)) return DeviceFailed();
  if (observer_ != nullptr) observer_->ByteRead(byte);
  return true;
}

bool SerialPort::WriteComByte(std::int32_t value) {
  const auto byte = static_cast<std::uint8_t>(value & 0xFF);
  return WriteComBlock(&byte, 1);
}

bool SerialPort::WriteComBlock(const std::uint8_t* bytes, std::uint32_t count) {
  if (!ComPort) return Fail(NoPortOpenError());
  if (!ComPort->Write({bytes, count})) return DeviceFailed();
  if (observer_ != nullptr && count > 0) observer_->BytesWritten({bytes, count});
  return true;
}

bool SerialPort::SetDtr() {
  if (!ComPort) return Fail(NoPortOpenError());
  return ComPort->SetDtr(true) || DeviceFailed();
}

bool SerialPort::ClearDtr() {
  if (!ComPort) return Fail(NoPortOpenError());
  return ComPort->SetDtr(false) || DeviceFailed();
}

bool SerialPort::CloseComPort() {
  if (!ComPort) return Fail(NoPortOpenError());
  const bool closed = ComPort->Close() || DeviceFailed();
  ComPort.reset();
  return closed;
}

bool SerialPort::Fail(const PortError& error) {
  last_error_ = error;
  return false;
}

bool SerialPort::DeviceFailed() {
  return Fail(ComPort->LastError());
}

void SerialPort::DropAfterFailure() {
  // The step that failed has set LastError(); a failing close after it would only hide that.
  if (ComPort) (void)ComPort->Close();
  ComPort.reset();
}

bool ProbeComPort(const ComPortMapper& mapper, const ComPortName& name, PortError* reason) {
  PortError error = NoDeviceError();
  const std::optional<std::string> path = mapper.DevicePath(name);
  std::unique_ptr<ComDevice> device;
  if (path) device = OpenComDevice(*path, error);
  if (!device) {
    if (reason != nullptr) *reason = error;  // a port that cannot be opened is left out
    return false;
  }
  // It opened, so it is there; how its close went changes nothing about that.
  (void)device->Close();
  return true;
}

}  // namespace velmora
