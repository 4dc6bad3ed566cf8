#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "serial/com_device.h"
#include "serial/com_port_name.h"
#include "serial/port_error.h"
#include "serial/port_mapper.h"
#include "serial/port_observer.h"

namespace velmora {

// The serial port of a programming run: holds the one open port, ComPort, and offers the
// blocking operations the boot-loader protocol is built from. Every operation that acts on
// ComPort gives false while no port is open. A false result never shows anything; LastError()
// says why.
class SerialPort {
 public:
  // How the port gets its devices: the platform's OpenComDevice, or a stand-in that records
  // what is done to the line.
  using DeviceOpener = std::function<std::unique_ptr<ComDevice>(const std::string&, PortError&)>;

  explicit SerialPort(ComPortMapper mapper, DeviceOpener open_device = OpenComDevice)
      : mapper_(std::move(mapper)), open_device_(std::move(open_device)) {}
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens the device that `name` maps to, exclusively, makes it ComPort and sets it to `baud`,
  // 8 data bits, no parity, one stop bit, and the time-outs (t, 1, t, 1, t). On any failure no
  // port is open. The caller closes ComPort first; a port still open is closed here all the
  // same, so that there is never more than one.
  [[nodiscard]] bool OpenComPort(const ComPortName& name, std::uint32_t baud,
                                 std::uint32_t timeout_ms);

  // Applies the line settings. Settings that cannot be read leave the port open; settings the
  // device refuses (a rate it cannot run at) close it.
  [[nodiscard]] bool ConfigureComPort(std::uint32_t baud, std::uint8_t data_bits,
                                      std::uint8_t parity_flag, std::uint8_t parity,
                                      std::uint8_t stop_bits);

  // Replaces the five time-outs, in milliseconds, in the order of ComTimeouts.
  [[nodiscard]] bool SetComTimeouts(std::uint32_t read_interval_ms,
                                    std::uint32_t read_multiplier_ms,
                                    std::uint32_t read_constant_ms,
                                    std::uint32_t write_multiplier_ms,
                                    std::uint32_t write_constant_ms);

  // Exactly one byte within the read time-outs (t + 1 ms after OpenComPort); `byte` is left
  // alone unless the result is true. A byte already queued comes at once.
  [[nodiscard]] bool ReadComByte(std::uint8_t& byte);
  // The low 8 bits of `value`, as one byte.
  [[nodiscard]] bool WriteComByte(std::int32_t value);
  // All `count` bytes within count + t ms (after OpenComPort); a count of 0 sends nothing.
  [[nodiscard]] bool WriteComBlock(const std::uint8_t* bytes, std::uint32_t count);

  // DTR up or down at once. Callers ignore the result by design: a line without modem control
  // (a pseudo-terminal) refuses both.
  bool SetDtr();
  bool ClearDtr();
  // Closes ComPort; afterwards no port is open, whatever the result. With no port open it does
  // nothing and gives false. Callers ignore the result by design.
  bool CloseComPort();

  // Every byte written or read from now on is shown to `observer` (none: nobody); it must
  // outlive its use here.
  void SetObserver(PortObserver* observer) { observer_ = observer; }

  [[nodiscard]] bool IsOpen() const { return ComPort != nullptr; }
  [[nodiscard]] const PortError& LastError() const { return last_error_; }
  // The device of the port opened last (or of the last attempt), for a detail line.
  [[nodiscard]] const std::string& DevicePath() const { return device_path_; }

 private:
  bool Fail(const PortError& error);
  bool DeviceFailed();
  void DropAfterFailure();

  ComPortMapper mapper_;
  DeviceOpener open_device_;
  std::unique_ptr<ComDevice> ComPort;  // the one open port, or none
  std::string device_path_;
  PortError last_error_;
  PortObserver* observer_ = nullptr;
};

// Whether the port `name` maps to can be opened exclusively right now. It is closed again at
// once, neither configured nor used. The start-up probe asks this of every name; `reason`
// (when given) receives why a port could not be opened.
[[nodiscard]] bool ProbeComPort(const ComPortMapper& mapper, const ComPortName& name,
                                PortError* reason = nullptr);

}  // namespace velmora
