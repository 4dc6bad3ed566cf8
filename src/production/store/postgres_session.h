#pragma once

#include <memory>
#include <pqxx/connection>
#include <string>

struct pg_cancel;

namespace velmora {

// libpqxx's connection policy "connect now", which also keeps what libpq needs to cancel the
// session's statements. That is taken once, on the thread that connects: libpqxx's own
// cancel_query() takes it from the connection each time, a read of the connection on another
// thread than the one using it.
class CancelKeepingConnect : public pqxx::connect_direct {
 public:
  explicit CancelKeepingConnect(const std::string& conninfo);
  ~CancelKeepingConnect() noexcept override;

  handle do_startconnect(handle connection) override;
  [[nodiscard]] pg_cancel* Canceller() const noexcept { return cancel_; }

 private:
  pg_cancel* cancel_ = nullptr;  // libpq's, freed with PQfreeCancel
};

// Holds the policy before the connection is built on it.
struct CancelKeepingPolicy {
  explicit CancelKeepingPolicy(const std::string& conninfo) : policy(conninfo) {}
  CancelKeepingConnect policy;
};

// A session with a PostgreSQL server, whose running statement any thread may cancel.
class PostgresSession final : private CancelKeepingPolicy, public pqxx::connection_base {
 public:
  // Throws pqxx's exceptions when the server cannot be reached or refuses.
  explicit PostgresSession(const std::string& conninfo);
  ~PostgresSession();
  PostgresSession(const PostgresSession&) = delete;
  PostgresSession& operator=(const PostgresSession&) = delete;

  // From any thread: asks the server to end the statement the session runs now, if any. False,
  // with libpq's reason in `error`, when the request could not be sent.
  [[nodiscard]] bool CancelStatement(std::string& error) const;
};

}  // namespace velmora
