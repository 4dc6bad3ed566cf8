#pragma once

#include <cstdint>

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
};

}  // namespace velmora
