#include "production/store/connection_lanes.h"

#include <algorithm>

namespace velmora {

ConnectionLanes::ConnectionLanes(std::unique_ptr<SqlConnection> first) {
  lanes_.push_back(std::make_unique<Lane>(Lane{std::move(first)}));
}

void ConnectionLanes::AllowMore(Opener open, std::size_t most) {
  const std::lock_guard lock(mutex_);
  open_ = std::move(open);
  most_ = std::max<std::size_t>(most, 1);
}

ConnectionLanes::Lease ConnectionLanes::Take() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (Lane* lane = Idle(false)) return Lease(*this, lane);
    if (lanes_.size() + opening_ < most_ && open_) {
      if (Lane* lane = OpenAnother(lock)) return Lease(*this, lane);
      continue;  // none could be opened: wait for one that is
    }
    freed_.wait(lock);
  }
}

ConnectionLanes::Lease ConnectionLanes::TakeFirst() {
  std::unique_lock lock(mutex_);
  Lane* lane = nullptr;
  freed_.wait(lock, [&] { return (lane = Idle(true)) != nullptr; });
  return Lease(*this, lane);
}

ConnectionLanes::Lane* ConnectionLanes::Idle(bool first_only) {
  const std::size_t looked = first_only ? 1 : lanes_.size();
  for (std::size_t i = 0; i < looked; ++i) {
    if (!lanes_[i]->busy) {
      lanes_[i]->busy = true;
      return lanes_[i].get();
    }
  }
  return nullptr;
}

// A new connection, busy for the caller; none when it cannot be opened, and then no more are
// tried: the station goes on with those it has, which only makes it wait more.
ConnectionLanes::Lane* ConnectionLanes::OpenAnother(std::unique_lock<std::mutex>& lock) {
  ++opening_;
  lock.unlock();
  std::unique_ptr<SqlConnection> opened;
  try {
    opened = open_();
  } catch (const SqlError&) {
  }
  lock.lock();
  --opening_;
  if (!opened) {
    most_ = lanes_.size();
    freed_.notify_all();
    return nullptr;
  }
  if (cancelled_) opened->Cancel();
  lanes_.push_back(std::make_unique<Lane>(Lane{std::move(opened), true}));
  return lanes_.back().get();
}

void ConnectionLanes::Give(Lane* lane, bool failed) noexcept {
  std::unique_ptr<Lane> closed;  // closed outside the lock
  {
    const std::lock_guard lock(mutex_);
    lane->busy = false;
    if (failed && lane != lanes_.front().get()) {
      const auto at =
          std::find_if(lanes_.begin(), lanes_.end(),
                       [lane](const std::unique_ptr<Lane>& l) { return l.get() == lane; });
      closed = std::move(*at);
      lanes_.erase(at);
    }
    // What failed may be the server or the way to it. A connection made again could carry
    // on quietly where the failed one's statements were lost: the station goes on with what
    // it has.
    if (failed) most_ = lanes_.size();
  }
  freed_.notify_all();
}

void ConnectionLanes::CancelAll() noexcept {
  const std::lock_guard lock(mutex_);
  cancelled_ = true;
  for (const std::unique_ptr<Lane>& lane : lanes_)
    lane->connection->Cancel();
}

std::size_t ConnectionLanes::Count() {
  const std::lock_guard lock(mutex_);
  return lanes_.size();
}

}  // namespace velmora
