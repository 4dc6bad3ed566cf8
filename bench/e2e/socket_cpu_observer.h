#pragma once

#include <cstddef>
#include <vector>

#include "cpu_time.h"
#include "production/station_observer.h"

namespace velmora::bench {

// An observer that does nothing while a chip runs, so that it costs the sockets' bytes nothing,
// and reads the processor time of the socket's thread when the chip has ended. The engine makes
// a thread per socket and round, and calls this on it after the record is stored, so the time
// read is that whole socket's run: the only way into those threads from outside the engine.
// Each socket's thread writes its own slot; RunRound joins them all before anybody reads one.
class SocketCpuObserver : public StationObserver {
 public:
  explicit SocketCpuObserver(std::size_t sockets) : cpu_(sockets) {}

  void OnSocketState(std::size_t /*socket*/, SocketState /*state*/) override {}
  void OnSocketProgress(std::size_t /*socket*/, int /*done*/, int /*total*/) override {}
  void OnChipEnded(std::size_t socket, const ChipRecord& /*chip*/) override {
    cpu_[socket] = ThreadCpuTime();
  }

  // The processor time of `socket`'s thread in the latest round; zero when its chip did not end.
  [[nodiscard]] Nanos HostCpu(std::size_t socket) const { return cpu_[socket]; }
  // Between two rounds, so that a socket that never ended shows no time of an earlier one.
  void Forget() { cpu_.assign(cpu_.size(), Nanos{}); }

 private:
  std::vector<Nanos> cpu_;
};

}  // namespace velmora::bench
