#pragma once

#include <memory>
#include <pqxx/transaction>
#include <string>

#include "production/store/postgres_session.h"
#include "production/store/sql_connection.h"
#include "production/store/statement_canceller.h"

namespace velmora {

// A connection to a PostgreSQL server. The connection string is libpq's (a URI or key=value
// pairs); the password, when the server asks for one, comes from PGPASSWORD or ~/.pgpass.
// Every wait ends: the connection's start, a server or network that goes silent, a statement
// (20 s), and a lock wait at a Cancel. Every commit waits for the server's disk unless its
// transaction says otherwise (kLazy), whatever the server's own default.
class PostgresConnection : public SqlConnection {
 public:
  // Throws SqlError when the server cannot be reached or refuses.
  explicit PostgresConnection(const std::string& conninfo);
  ~PostgresConnection() override;

  [[nodiscard]] Dialect Kind() const override { return Dialect::kPostgres; }
  std::vector<SqlRow> Run(std::string_view statement, std::span<const SqlValue> params) override;
  void Begin(Durability durability) override;
  void Commit() override;
  void Rollback() noexcept override;
  // A flushed one runs on its own: every commit of the session waits for the disk.
  std::vector<SqlRow> RunAlone(std::string_view statement, std::span<const SqlValue> params,
                               Durability durability) override;
  using SqlConnection::Run;
  using SqlConnection::RunAlone;
  void Cancel() noexcept override { canceller_.Cancel(); }

 private:
  void LimitLockWaits(pqxx::transaction_base& transaction);
  [[nodiscard]] std::string Why(const std::exception& failure) const;

  std::unique_ptr<PostgresSession> session_;
  StatementCanceller canceller_;             // goes before the session it cancels in
  std::unique_ptr<pqxx::work> transaction_;  // while one is open
  bool session_limited_ = false;             // the short lock wait set for the session
  bool transaction_limited_ = false;         // ... for the open transaction only
};

}  // namespace velmora
