#pragma once

#include <cstddef>
#include <string>

#include "production/chip_record.h"
#include "production/socket_state.h"

namespace velmora {

// What a front end hears of a production round. The calls come from the sockets' threads, each
// socket's in order, several sockets' at once: an implementation guards its own state and
// returns quickly (a window posts the call to its GUI thread; the console notes it for its
// drawing thread), since a socket's next byte waits for it.
class StationObserver {
 public:
  virtual ~StationObserver() = default;

  virtual void OnSocketState(std::size_t socket, SocketState state) = 0;
  // `done` of `total` steps of the present state: probes while detecting, blocks while
  // programming.
  virtual void OnSocketProgress(std::size_t socket, int done, int total) = 0;
  // The chip's record, once it is stored (or its storing failed: see the round's result).
  virtual void OnChipEnded(std::size_t socket, const ChipRecord& chip) = 0;
  // The socket sits this round out: no number could be reserved for its chip (`why`).
  virtual void OnSocketSkipped(std::size_t /*socket*/, const std::string& /*why*/) {}
};

}  // namespace velmora
