#include "production/store/postgres_session.h"

#include <libpq-fe.h>

#include <array>

namespace velmora {

CancelKeepingConnect::CancelKeepingConnect(const std::string& conninfo)
    : pqxx::connect_direct(conninfo) {}

CancelKeepingConnect::~CancelKeepingConnect() noexcept {
  if (cancel_) PQfreeCancel(cancel_);
}

CancelKeepingConnect::handle CancelKeepingConnect::do_startconnect(handle connection) {
  connection = pqxx::connect_direct::do_startconnect(connection);
  // The first session's only: the connection is never made again (inhibit_reactivation), and
  // another thread may be reading this one.
  if (connection && !cancel_) cancel_ = PQgetCancel(connection);
  return connection;
}

PostgresSession::PostgresSession(const std::string& conninfo)
    : CancelKeepingPolicy(conninfo), pqxx::connection_base(policy) {
  init();
}

PostgresSession::~PostgresSession() {
  close();
}

bool PostgresSession::CancelStatement(std::string& error) const {
  pg_cancel* cancel = policy.Canceller();
  if (!cancel) {
    error = "the session was never started";
    return false;
  }
  // PQcancel is safe from any thread with a buffer of its own.
  std::array<char, 256> why{};
  if (PQcancel(cancel, why.data(), static_cast<int>(why.size())) == 1) return true;
  error = why.data();
  return false;
}

}  // namespace velmora
