#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "serial/com_port_name.h"

namespace velmora {

// A socket pinned to an adapter: the entry ports/COMn of the settings folder, a symbolic link.
struct PinnedPort {
  ComPortName name;
  // The link's text, made absolute against the ports/ folder: normally the adapter's stable
  // name under /dev/serial/by-id or by-path, which may be missing while it is unplugged.
  std::filesystem::path target;
};

// The pins of `ports_folder` in ascending port number; entries that are not links or not named
// COM1..COM256 are left out (the mapper still opens them, but they name no adapter).
[[nodiscard]] std::vector<PinnedPort> ReadPinnedPorts(const std::filesystem::path& ports_folder);

// How `ports` names a pinned socket's adapter: the file name of the link's target when that is
// a stable name (a link itself, as udev makes them), else the target as it stands.
[[nodiscard]] std::string AdapterName(const PinnedPort& pin);

// The pin whose target is `stable` (the same text) or the same device; none when no socket
// holds that adapter.
[[nodiscard]] std::optional<PinnedPort> FindPinFor(const std::vector<PinnedPort>& pins,
                                                   const std::filesystem::path& stable,
                                                   const std::string& device);

}  // namespace velmora
