#pragma once

#include <string_view>

namespace velmora {

// Where a socket's chip is within a round.
enum class SocketState {
  kIdle,         // between rounds
  kDetecting,    // the DTR pulse and the probes: waiting for the chip
  kErasing,      // found; the pause for its rate, then the erase
  kProgramming,  // the blocks
  kFinishing,    // the finish exchange
  kEnded,        // its record is written; the result says how it went
};

// "idle", "detecting", ...: for a console line and a log.
[[nodiscard]] constexpr std::string_view StateName(SocketState state) {
  switch (state) {
    case SocketState::kIdle:
      return "idle";
    case SocketState::kDetecting:
      return "detecting";
    case SocketState::kErasing:
      return "erasing";
    case SocketState::kProgramming:
      return "programming";
    case SocketState::kFinishing:
      return "finishing";
    case SocketState::kEnded:
      return "ended";
  }
  return "";
}

}  // namespace velmora
