#include "app/production/posted_socket_events.h"

namespace velmora {

void PostedSocketEvents::OnSocketProgress(std::size_t socket, int done, int total) {
  if (socket >= progress_.size()) return;
  Progress& progress = progress_[socket];
  progress.done.store(done);
  progress.total.store(total);
  if (progress.pending.exchange(true)) return;
  post_([this, socket] {
    Progress& latest = progress_[socket];
    latest.pending.store(false);
    window_.OnSocketProgress(socket, latest.done.load(), latest.total.load());
  });
}

}  // namespace velmora
