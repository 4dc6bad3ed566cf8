#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/run_thread.h"
#include "production/station_observer.h"

namespace velmora {

// How often a window shows its sockets' progress: a bar moves smoothly at 25 steps a second,
// and a round of many sockets leaves the window's thread (and the processor the sockets need)
// nearly idle.
inline constexpr int kProgressRefreshMs = 40;

// The sockets' events, heard on the sockets' threads, for a window's thread. A socket's state,
// its chip's end and a skipped round are posted to the window's thread in order, where `window`
// takes them. Progress comes thousands of times a round and only the latest counts: it is kept,
// not posted, and the window takes it when it repaints (TakeProgress, every
// kProgressRefreshMs while a round runs).
class PostedSocketEvents : public StationObserver {
 public:
  PostedSocketEvents(RunThread::Poster post, StationObserver& window)
      : post_(std::move(post)), window_(window) {}

  // Before a job's first round, one slot per socket; not while a round runs.
  void Resize(std::size_t sockets) { progress_ = std::vector<Progress>(sockets); }

  struct Steps {
    int done = 0;
    int total = 0;
  };
  // The socket's latest progress when it has moved since the last call and its chip is still
  // under way (what came before the chip's end belongs to the chip that ended); on the window's
  // thread.
  [[nodiscard]] std::optional<Steps> TakeProgress(std::size_t socket);

  void OnSocketState(std::size_t socket, SocketState state) override;
  void OnSocketProgress(std::size_t socket, int done, int total) override;
  void OnChipEnded(std::size_t socket, const ChipRecord& chip) override {
    post_([this, socket, chip] { window_.OnChipEnded(socket, chip); });
  }
  void OnSocketSkipped(std::size_t socket, const std::string& why) override {
    post_([this, socket, why] { window_.OnSocketSkipped(socket, why); });
  }

 private:
  struct Progress {
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    std::atomic<bool> moved{false};
  };

  RunThread::Poster post_;
  StationObserver& window_;
  std::vector<Progress> progress_;
};

}  // namespace velmora
