#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "production/store/sql_connection.h"

namespace velmora {

// The connections of one station, each used by one thread at a time. A station starts with
// one; where more may be opened (a database server), a thread that finds them all busy opens
// another, up to a few, rather than wait: the sockets' statements then reach the server side by
// side, and their commits wait for the disk together instead of one after another.
class ConnectionLanes {
  struct Lane {
    std::unique_ptr<SqlConnection> connection;
    bool busy = false;
  };

 public:
  // Opens one more connection; throws SqlError.
  using Opener = std::function<std::unique_ptr<SqlConnection>()>;

  explicit ConnectionLanes(std::unique_ptr<SqlConnection> first);
  ConnectionLanes(const ConnectionLanes&) = delete;
  ConnectionLanes& operator=(const ConnectionLanes&) = delete;

  // Up to `most` connections in all, the others opened by `open` when needed.
  void AllowMore(Opener open, std::size_t most);

  // A connection for this thread alone until the lease ends.
  class Lease {
   public:
    Lease(Lease&& other) noexcept
        : lanes_(other.lanes_),
          lane_(std::exchange(other.lane_, nullptr)),
          failed_(other.failed_) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;
    ~Lease() {
      if (lane_) lanes_.Give(lane_, failed_);
    }
    SqlConnection& operator*() const { return *lane_->connection; }
    SqlConnection* operator->() const { return lane_->connection.get(); }
    // The connection failed: it is closed at the lease's end (never the first, which keeps
    // the station's session), and a later lease opens another.
    void Failed() noexcept { failed_ = true; }

   private:
    friend class ConnectionLanes;
    Lease(ConnectionLanes& lanes, Lane* lane) : lanes_(lanes), lane_(lane) {}
    ConnectionLanes& lanes_;
    Lane* lane_;
    bool failed_ = false;
  };

  // A free connection: an idle one, else a new one when allowed, else the first to come free.
  [[nodiscard]] Lease Take();
  // The first connection, on which the station's session began.
  [[nodiscard]] Lease TakeFirst();
  // Cancels the waits of every connection, open now or opened later (SqlConnection::Cancel).
  void CancelAll() noexcept;
  // Connections open now.
  [[nodiscard]] std::size_t Count();

 private:
  [[nodiscard]] Lane* Idle(bool first_only);
  [[nodiscard]] Lane* OpenAnother(std::unique_lock<std::mutex>& lock);
  void Give(Lane* lane, bool failed) noexcept;

  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Lane>> lanes_;  // the first one first
  Opener open_;
  std::size_t most_ = 1;
  std::size_t opening_ = 0;  // being opened now, outside the lock
  bool cancelled_ = false;
};

}  // namespace velmora
