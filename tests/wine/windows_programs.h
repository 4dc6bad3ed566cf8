#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::testing {

// The programs of the Windows build, by their place in its build folder.
inline constexpr std::string_view kCliProgram = "src/cli/velmora-cli.exe";
inline constexpr std::string_view kWindowProgram = "src/app/win32/velmora.exe";

// The Windows build's folder: $VELMORA_WIN64_DIR when set, otherwise the one this build was
// configured with (VELMORA_WIN64_DIR, by default build/win64 of the source tree).
[[nodiscard]] std::filesystem::path Win64Dir();

// Where `program` (one of the above) is, whether or not it was built.
[[nodiscard]] std::filesystem::path WindowsProgramPath(std::string_view program);

// Why a Wine case cannot run without `path`, and how to build it.
[[nodiscard]] std::string MissingProgramMessage(const std::filesystem::path& path);

}  // namespace velmora::testing
