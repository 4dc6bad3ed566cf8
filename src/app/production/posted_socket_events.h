#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "app/run_thread.h"
#include "production/production_observer.h"

namespace velmora {

// The sockets' events, heard on the sockets' threads and passed on to a window's thread in
// order, where `window` takes them. A socket reports progress thousands of times a round and
// only the latest counts: a socket posts its progress again only once the window has taken the
// last one, so a busy window is never handed a backlog to paint.
class PostedSocketEvents : public ProductionObserver {
 public:
  PostedSocketEvents(RunThread::Poster post, ProductionObserver& window)
      : post_(std::move(post)), window_(window) {}

  // Before a job's first round, one slot per socket; not while a round runs.
  void Resize(std::size_t sockets) { progress_ = std::vector<Progress>(sockets); }

  void OnSocketState(std::size_t socket, SocketState state) override {
    post_([this, socket, state] { window_.OnSocketState(socket, state); });
  }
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
    std::atomic<bool> pending{false};
  };

  RunThread::Poster post_;
  ProductionObserver& window_;
  std::vector<Progress> progress_;
};

}  // namespace velmora
