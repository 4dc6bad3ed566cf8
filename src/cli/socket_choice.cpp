/*
 * Resolves requested port names against the ports found, keeping the order of the request. The
 * first problem ends the search with an error and no ports. No names at all give an empty choice
 * without an error.
 */
#include "cli/socket_choice.h"

#include <algorithm>

#include "cli/port_diagnosis.h"

namespace velmora::cli {
namespace {

constexpr std::string_view kAllPorts = "all";

SocketChoice Refused(std::string error, std::string port = {}) {
  return {{}, std::move(error), std::move(port)};
}

}  // namespace

SocketChoice ChooseSockets(std::span<const std::string> requested,
                           std::span<const ComPortName> found) {
  // Runs parallel to `found`, so a position here is also the port's index there.
  std::vector<std::string> shown;
  for (const ComPortName& port : found)
    shown.emplace_back(port.Shown());
  SocketChoice choice;
  if (std::find(requested.begin(), requested.end(), kAllPorts) != requested.end()) {
    // Naming "all" twice is refused too.
    if (requested.size() != 1) return Refused("--port all stands alone");
    if (found.empty()) return Refused("--port all: no port was found");
    choice.ports.assign(found.begin(), found.end());
    return choice;
  }
  for (const std::string& name : requested) {
    const auto row = std::find(shown.begin(), shown.end(), name);
    // Only this refusal also passes the name on, which fills missing_port.
    if (row == shown.end())
      return Refused("port '" + name + "' was not found; found: " + JoinRows(shown), name);
    const ComPortName& port = found[static_cast<std::size_t>(row - shown.begin())];
    if (std::find(choice.ports.begin(), choice.ports.end(), port) != choice.ports.end())
      return Refused("port '" + name + "' is named twice");
    choice.ports.push_back(port);
  }
  return choice;
}

}  // namespace velmora::cli
