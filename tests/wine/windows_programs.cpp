/*
 * Locates the Windows build's programs and words the message for an absent one; checking that a
 * program exists is left to the caller.
 */
#include "windows_programs.h"

#include <cstdlib>

namespace velmora::testing {

std::filesystem::path Win64Dir() {
  const char* chosen = std::getenv("VELMORA_WIN64_DIR");
  // An empty variable counts as unset, and it is read again on each call.
  return chosen != nullptr && *chosen != '\0' ? std::filesystem::path(chosen)
                                              : std::filesystem::path(VELMORA_WIN64_DIR);
}

std::filesystem::path WindowsProgramPath(std::string_view program) {
  return Win64Dir() / program;
}

std::string MissingProgramMessage(const std::filesystem::path& path) {
  return path.string() +
         " is not built: run 'cmake --preset win64 && cmake --build --preset win64' "
         "(or point VELMORA_WIN64_DIR at a Windows build) to test it under Wine";
}

}  // namespace velmora::testing
