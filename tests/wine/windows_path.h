#pragma once

#include <filesystem>
#include <string>

namespace velmora::testing {

// The name under which a Windows program under Wine finds a file of ours: drive Z: is the
// root of the Linux file system. `path` is absolute.
[[nodiscard]] std::string WindowsPath(const std::filesystem::path& path);

}  // namespace velmora::testing
