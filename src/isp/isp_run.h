#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "isp/isp_protocol.h"
#include "isp/stop_request.h"
#include "serial/com_port_name.h"

namespace velmora {

// The port and the block split of the programming run under way. The Update command sets the
// split before detection; detection sets the port.
struct IspRun {
  ComPortName CurrentPortName;                // a copy of the selected row of the port list
  std::uint32_t BlockCount = 0;               // full blocks of BlockSize bytes
  std::uint32_t TailSize = 0;                 // bytes of the final partial block (0: none)
  const StopRequest* stop_request = nullptr;  // who may end the run early; none: nobody
  // How long detection keeps probing: none, the DetectAttempts probes of the window; set, this
  // long from the first probe at the same pace (a production socket waiting for its board).
  std::optional<std::chrono::milliseconds> detect_window;

  // Whether the run has been asked to end before its next exchange.
  [[nodiscard]] bool StopRequested() const {
    return stop_request != nullptr && stop_request->Requested();
  }

  // Splits an image of `code_size` bytes into blocks.
  void SplitIntoBlocks(std::uint32_t code_size) {
    BlockCount = code_size / BlockSize;
    TailSize = code_size % BlockSize;
  }
  [[nodiscard]] std::uint32_t Blocks() const { return BlockCount + (TailSize != 0 ? 1 : 0); }
  // Whether detection may send another probe, `attempts` having been made, the first at
  // `first_probe`.
  [[nodiscard]] bool MayProbeAgain(std::uint32_t attempts,
                                   std::chrono::steady_clock::time_point first_probe) const {
    if (!detect_window) return attempts < DetectAttempts;
    return attempts == 0 || std::chrono::steady_clock::now() - first_probe < *detect_window;
  }
};

}  // namespace velmora
