#include "serial/port_mapper.h"

#include <system_error>

namespace velmora {

std::optional<std::string> ComPortMapper::DevicePath(const ComPortName& name) const {
  const std::optional<std::uint32_t> port = ComPortNumber(name);
  if (!port) return std::nullopt;
  if (ports_folder_use_ == PortsFolderUse::kIgnored) return DefaultDevice(*port);
  const std::filesystem::path entry = ports_folder_ / name.Shown();
  // Only a missing entry lets the default table answer. An entry that cannot be looked at (no
  // permission on ports/) is still the user's choice: opening it then reports the real reason.
  std::error_code ignored;
  const auto type = std::filesystem::symlink_status(entry, ignored).type();
  if (type != std::filesystem::file_type::not_found) return entry.string();
  return DefaultDevice(*port);
}

std::optional<std::string> ComPortMapper::DefaultDevice(std::uint32_t port) const {
  for (const DeviceRange& range : defaults_) {
    if (port >= range.first_port && port <= range.last_port) {
      return std::string(range.prefix) +
             std::to_string(range.first_index + port - range.first_port);
    }
  }
  return std::nullopt;
}

}  // namespace velmora
