#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "serial/com_timeouts.h"
#include "serial/line_settings.h"
#include "serial/port_error.h"
#include "serial/port_mapper.h"

// The one header behind which each platform's serial backend sits (posix/ here, win32/ beside
// it); CMake compiles exactly one of them.

namespace velmora {

enum class ConfigureResult {
  kApplied,  // the settings are in force
  kNotRead,  // the current settings could not be read; nothing changed
  kRefused,  // the device refused the settings; the caller closes it
};

// One open serial device, held exclusively until Close() or destruction. Every operation that
// gives false leaves its reason in LastError().
class ComDevice {
 public:
  virtual ~ComDevice() = default;

  [[nodiscard]] virtual ConfigureResult Configure(const LineSettings& settings) = 0;
  [[nodiscard]] virtual bool SetTimeouts(const ComTimeouts& timeouts) = 0;
  // Exactly one byte within the read time-outs; false on a time-out, an error, or at any time
  // after a line error or hang-up.
  [[nodiscard]] virtual bool ReadByte(std::uint8_t& byte) = 0;
  // All bytes taken within the write time-outs, or false.
  [[nodiscard]] virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  [[nodiscard]] virtual bool SetDtr(bool raised) = 0;
  // Leaves the device as other programs expect it and closes it; it is closed even when this
  // gives false. Nothing else may be called afterwards.
  [[nodiscard]] virtual bool Close() = 0;
  [[nodiscard]] virtual const PortError& LastError() const = 0;
};

// Opens the device at `path` for reading and writing, exclusively (fails while anyone else
// holds it), without waiting for a carrier; only a terminal is accepted. Null on failure, with
// the reason in `error`.
[[nodiscard]] std::unique_ptr<ComDevice> OpenComDevice(const std::string& path, PortError& error);

// The platform's default device for each port number, for ComPortMapper.
[[nodiscard]] std::span<const DeviceRange> SystemDeviceTable();

}  // namespace velmora
