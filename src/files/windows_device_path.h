#pragma once

#include <string_view>

namespace velmora {

// Whether a path names a device on Windows rather than a file: the device namespace
// ("\\.\COM3", "\\?\GLOBALROOT\..."; "\\?\C:\..." and "\\?\UNC\..." are long file paths), or a
// reserved device name as the last part of the path, with or without an extension or a
// folder before it ("COM1", "nul.hex", "C:\work\aux.bin"): Windows opens the device for those.
// Pure text, so every platform can test it.
[[nodiscard]] bool NamesAWindowsDevice(std::string_view utf8_path);

}  // namespace velmora
