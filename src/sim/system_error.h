#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace velmora::sim {

// "what: the system's reason", from errno as the failed call left it.
[[nodiscard]] inline std::string SystemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

}  // namespace velmora::sim
