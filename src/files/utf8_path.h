#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

// Paths travel through the program as UTF-8 text: what the console's arguments, the Qt dialog
// and the Windows dialog hand over, converted once. These two convert between that text and
// std::filesystem::path the same way on every platform; a plain std::string would mean the
// ANSI code page to the Windows standard library, which cannot hold every file name.
[[nodiscard]] inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

[[nodiscard]] inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace velmora
