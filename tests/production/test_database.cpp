#include "production/test_database.h"

#include <stdexcept>

#include "production/store/open_connection.h"

namespace velmora::testing {

TestDatabase::TestDatabase(RecordTarget::Kind kind) : kind_(kind) {
  if (!IsBuiltIn(kind)) throw std::runtime_error(std::string(NotBuiltIn(kind)));
  if (kind == RecordTarget::Kind::kSqlite) {
    location_ = (dir_.path() / "records.db").string();
    return;
  }
#ifdef VELMORA_WITH_POSTGRESQL
  std::string error;
  server_ = support::PostgresServer::Start(error);
  if (!server_) throw std::runtime_error(error);
  if (!server_->CreateDatabase("records", error)) throw std::runtime_error(error);
  location_ = server_->ConnectionString("records");
#endif
}

std::unique_ptr<SqlConnection> TestDatabase::Connect() const {
  return OpenConnection({kind_, location_, location_}, ConnectionUse::kRecording);
}

std::vector<RecordTarget::Kind> BuiltInKinds() {
  std::vector<RecordTarget::Kind> kinds;
  for (const RecordTarget::Kind kind : {RecordTarget::Kind::kSqlite, RecordTarget::Kind::kPostgres})
    if (IsBuiltIn(kind)) kinds.push_back(kind);
  return kinds;
}

const char* KindName(RecordTarget::Kind kind) {
  return kind == RecordTarget::Kind::kSqlite ? "SQLite" : "PostgreSQL";
}

}  // namespace velmora::testing
