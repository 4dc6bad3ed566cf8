/*
 * Builds a Wine process's environment by handing a fixed list of changes to EnvironmentWith.
 */
#include "wine_environment.h"

#include <optional>

#include "environment_block.h"

namespace velmora::testing {

std::vector<std::string> WineEnvironment(const std::filesystem::path& prefix,
                                         const std::string& display) {
  // An empty display becomes nullopt, not an empty string; WAYLAND_DISPLAY is nullopt whatever the
  // display.
  const EnvironmentChange changes[] = {
      {"WINEPREFIX", prefix.string()},
      {"WINEDEBUG", "-all"},
      {"WINEDLLOVERRIDES", "mscoree,mshtml="},
      {"DISPLAY", display.empty() ? std::nullopt : std::optional<std::string>(display)},
      {"WAYLAND_DISPLAY", std::nullopt},
  };
  return EnvironmentWith(changes);
}

}  // namespace velmora::testing
