#pragma once

#include <span>
#include <string>
#include <vector>

#include "serial/com_port_name.h"

namespace velmora::cli {

// The sockets of a production job, from the --port options: the ports in the order given, or
// "all" alone for every port the probe found.
struct SocketChoice {
  std::vector<ComPortName> ports;
  std::string error;         // not empty: what is wrong with the command line
  std::string missing_port;  // with an error: the port that was not found, if that was it
};

[[nodiscard]] SocketChoice ChooseSockets(std::span<const std::string> requested,
                                         std::span<const ComPortName> found);

}  // namespace velmora::cli
