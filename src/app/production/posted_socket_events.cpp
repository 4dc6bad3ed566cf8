#include "app/production/posted_socket_events.h"

namespace velmora {

void PostedSocketEvents::OnSocketProgress(std::size_t socket, int done, int total) {
  if (socket >= progress_.size()) return;
  Progress& progress = progress_[socket];
  progress.done.store(done);
  progress.total.store(total);
  progress.moved.store(true);
}

std::optional<PostedSocketEvents::Steps> PostedSocketEvents::TakeProgress(std::size_t socket) {
  if (socket >= progress_.size() || !progress_[socket].moved.exchange(false)) return std::nullopt;
  return Steps{progress_[socket].done.load(), progress_[socket].total.load()};
}

}  // namespace velmora
