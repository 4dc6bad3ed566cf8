#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "serial/com_port_name.h"

namespace velmora {

// One run of consecutive port numbers that map onto numbered devices: ports first_port to
// last_port become prefix + first_index, prefix + (first_index + 1), ...
struct DeviceRange {
  std::uint32_t first_port;
  std::uint32_t last_port;
  std::string_view prefix;
  std::uint32_t first_index;
};

// The folder, below the settings folder, whose entries pin a port name to a device: an entry
// named after the shown name (COM3), normally a symbolic link to the device.
inline constexpr std::string_view kPortsFolderName = "ports";

// Whether the entries of the ports/ folder are looked at.
enum class PortsFolderUse { kPins, kIgnored };

// This platform's rule: on Linux the entries pin names to devices, since a device's name says
// nothing about a port number; Windows opens its own port names as they stand.
[[nodiscard]] PortsFolderUse SystemPortsFolderUse();

// Answers "which device is COMn". Where the ports/ folder is used, an entry
// <settings folder>/ports/COMn wins whenever it exists, even as a dangling link: an adapter
// pinned to a number and then unplugged must not make that number fall back to some other
// device. Otherwise the default table decides.
class ComPortMapper {
 public:
  ComPortMapper(std::filesystem::path settings_folder, std::span<const DeviceRange> defaults,
                PortsFolderUse ports_folder_use = SystemPortsFolderUse())
      : ports_folder_(std::move(settings_folder) / kPortsFolderName),
        defaults_(defaults),
        ports_folder_use_(ports_folder_use) {}

  // The path to open for `name`; none for a name the program does not build and for a number
  // that has neither a ports/ entry nor a default device.
  [[nodiscard]] std::optional<std::string> DevicePath(const ComPortName& name) const;

 private:
  [[nodiscard]] std::optional<std::string> DefaultDevice(std::uint32_t port) const;

  std::filesystem::path ports_folder_;
  std::span<const DeviceRange> defaults_;
  PortsFolderUse ports_folder_use_;
};

}  // namespace velmora
