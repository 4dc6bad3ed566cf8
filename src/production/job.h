#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/code_image.h"
#include "production/chip_record.h"
#include "production/serial_rule.h"
#include "serial/com_port_name.h"
#include "serial/port_mapper.h"
#include "view/dialog_view.h"

namespace velmora {

// What a production job is asked to do.
struct JobSettings {
  std::string file_path;  // the code file, UTF-8
  bool file_is_hex = false;
  std::size_t part_row = 0;        // a row of the part catalogue
  std::vector<ComPortName> ports;  // one socket each, in this order
  // How long a socket waits for its chip; none: the probes of the Update command.
  std::optional<std::chrono::milliseconds> detect_window;
  // Where ports/COMn pins a port to a device, and the devices of the other numbers.
  std::filesystem::path settings_folder;
  std::span<const DeviceRange> default_devices;
  // The number each chip gets in its own copy of the image; none: every chip gets the image.
  std::optional<SerialRule> serial{};
  // The bytes to program when the image comes from a job file rather than from `file_path`,
  // which then only names where they came from.
  std::optional<std::vector<std::uint8_t>> image{};
  // The job file the job runs from, as given, and the SHA-256 of its bytes; empty without one.
  std::string job_file{};
  std::string job_file_sha256{};
};

// One socket of the fixture: its port and the device that port opens.
struct Socket {
  ComPortName port;
  std::string device;  // the device behind any link; "" when the port has none
};

// A job as it runs: the image, loaded and checked once, its identity, and the sockets. Read by
// every socket's thread at once, written by nobody after Load().
class Job {
 public:
  // Reads the code file (or takes the job file's image), checks it against the part and digests it.
  // None, after a box on `view` (and a detail line where the system gave a reason), when it cannot
  // be used.
  [[nodiscard]] static std::unique_ptr<Job> Load(const JobSettings& settings, DialogView& view);

  [[nodiscard]] const CodeImage& Image() const { return *image_; }
  [[nodiscard]] const JobIdentity& Identity() const { return identity_; }
  [[nodiscard]] std::span<const Socket> Sockets() const { return sockets_; }
  [[nodiscard]] const ComPortMapper& Mapper() const { return mapper_; }
  [[nodiscard]] std::optional<std::chrono::milliseconds> DetectWindow() const {
    return detect_window_;
  }
  [[nodiscard]] const std::optional<SerialRule>& Serial() const { return serial_; }

 private:
  explicit Job(const JobSettings& settings);

  std::unique_ptr<CodeImage> image_ = std::make_unique<CodeImage>();
  JobIdentity identity_;
  std::vector<Socket> sockets_;
  ComPortMapper mapper_;
  std::optional<std::chrono::milliseconds> detect_window_;
  std::optional<SerialRule> serial_;
};

}  // namespace velmora
