#include "production/test_database.h"

#include <stdexcept>

#include "production/store/postgres_connection.h"
#include "production/store/sqlite_connection.h"

namespace velmora::testing {

TestDatabase::TestDatabase(RecordTarget::Kind kind) : kind_(kind) {
  if (kind == RecordTarget::Kind::kSqlite) {
    location_ = (dir_.path() / "records.db").string();
    return;
  }
  std::string error;
  server_ = support::PostgresServer::Start(error);
  if (!server_) throw std::runtime_error(error);
  if (!server_->CreateDatabase("records", error)) throw std::runtime_error(error);
  location_ = server_->ConnectionString("records");
}

std::unique_ptr<SqlConnection> TestDatabase::Connect() const {
  if (kind_ == RecordTarget::Kind::kSqlite)
    return std::make_unique<SqliteConnection>(location_, SqliteConnection::Mode::kCreate);
  return std::make_unique<PostgresConnection>(location_);
}

const char* KindName(RecordTarget::Kind kind) {
  return kind == RecordTarget::Kind::kSqlite ? "SQLite" : "PostgreSQL";
}

}  // namespace velmora::testing
