#include "app/production/posted_socket_events.h"

namespace velmora {

void PostedSocketEvents::OnSocketState(std::size_t socket, SocketState state) {
  // A chip that has ended, or none yet: the progress kept is no longer to be shown.
  const bool under_way = state != SocketState::kIdle && state != SocketState::kEnded;
  if (!under_way && socket < progress_.size()) progress_[socket].moved.store(false);
  post_([this, socket, state] { window_.OnSocketState(socket, state); });
}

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
