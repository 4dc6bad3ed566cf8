#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/socket_learner.h"
#include "isp/stop_request.h"

namespace velmora::cli {

struct LearnOptions {
  std::uint32_t from = 1;     // the first socket's port number
  bool replace = false;       // a socket's old link is replaced rather than kept
  std::string serial_folder;  // where udev's by-id and by-path are (tests give their own)
};

// How this platform finds adapters and names the sockets; one implementation per platform.
struct LearnPlatform {
  std::function<std::vector<Adapter>()> list;  // the adapters plugged in now
  bool link = true;                            // whether a socket gets a ports/ link
  // The socket as the operator knows it: "COM3" where links pin it; its count from 1 where
  // the system numbers adapters itself.
  std::function<std::string(std::uint32_t port, std::uint32_t from)> socket_label;
};
[[nodiscard]] LearnPlatform SystemLearnPlatform(const LearnOptions& options);

// velmora-cli ports learn: asks for the sockets one by one from options.from on, until q, the
// end of the input, the last port or `stop`. The settings folder is the working directory.
[[nodiscard]] int RunPortsLearn(const LearnOptions& options, const StopRequest& stop);

}  // namespace velmora::cli
