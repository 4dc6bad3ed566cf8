#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "isp/isp_protocol.h"
#include "isp/stop_request.h"
#include "serial/com_port_name.h"

namespace velmora {

// Asked before each block of a run is sent, by one who must do something first (a production
// station records that a chip's serial number is about to reach it). A false ends the run
// before that block, with no box: the gate tells its own why.
class BlockGate {
 public:
  virtual ~BlockGate() = default;
  // `block` counts from 0.
  [[nodiscard]] virtual bool MaySend(std::uint32_t block) = 0;
};

// The port and the block split of the programming run under way. The Update command sets the
// split before detection; detection sets the port.
struct IspRun {
  ComPortName CurrentPortName;                // a copy of the selected row of the port list
  std::uint32_t BlockCount = 0;               // full blocks of BlockSize bytes
  std::uint32_t TailSize = 0;                 // bytes of the final partial block (0: none)
  const StopRequest* stop_request = nullptr;  // who may end the run early; none: nobody
  BlockGate* block_gate = nullptr;            // who is asked before each block; none: nobody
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
