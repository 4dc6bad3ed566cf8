#pragma once

#include <memory>
#include <pqxx/connection>
#include <pqxx/transaction>
#include <string>

#include "production/store/sql_connection.h"

namespace velmora {

// A connection to a PostgreSQL server. The connection string is libpq's (a URI or key=value
// pairs); the password, when the server asks for one, comes from PGPASSWORD or ~/.pgpass.
class PostgresConnection : public SqlConnection {
 public:
  // Throws SqlError when the server cannot be reached or refuses.
  explicit PostgresConnection(const std::string& conninfo);
  ~PostgresConnection() override;

  [[nodiscard]] Dialect Kind() const override { return Dialect::kPostgres; }
  std::vector<SqlRow> Run(std::string_view statement,
                          std::initializer_list<SqlValue> params = {}) override;
  void Begin(Durability durability) override;
  void Commit() override;
  void Rollback() noexcept override;

 private:
  std::unique_ptr<pqxx::connection> connection_;
  std::unique_ptr<pqxx::work> transaction_;  // while one is open
};

}  // namespace velmora
