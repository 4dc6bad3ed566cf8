#pragma once

#include <memory>
#include <string>
#include <vector>

#include "production/store/record_target.h"
#include "production/store/sql_connection.h"
#include "support/temp_dir.h"
#ifdef VELMORA_TEST_POSTGRES_SERVER
#include "support/postgres_server.h"
#endif

namespace velmora::testing {

// The environment variable that names, for a build that cannot start a PostgreSQL server of its
// own (the Windows programs under Wine), a server to make the ODBC cases' databases on: an ODBC
// connection string whose role may create databases. scripts/with-postgres sets it.
inline constexpr const char* kOdbcServerVariable = "VELMORA_TEST_ODBC_SERVER";

// One database of any kind for one test case: an SQLite file in a folder of its own, or a
// database on a PostgreSQL server of its own, reached through libpq or ODBC.
class TestDatabase {
 public:
  // Throws std::runtime_error when the server does not start.
  explicit TestDatabase(RecordTarget::Kind kind);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  [[nodiscard]] RecordTarget::Kind Kind() const { return kind_; }
  // The SQLite file, libpq's connection string, or ODBC's.
  [[nodiscard]] const std::string& Location() const { return location_; }
  [[nodiscard]] std::unique_ptr<SqlConnection> Connect() const;

 private:
  void StartServer();
  void UseGivenServer();

  RecordTarget::Kind kind_;
  TempDir dir_;
#ifdef VELMORA_TEST_POSTGRES_SERVER
  std::unique_ptr<support::PostgresServer> server_;
#endif
  std::string given_server_;  // a server of the environment's, where the database is dropped
  std::string made_;          // ... the database made there
  std::string location_;
};

// The kinds of database this build has, for the cases that run once in each.
[[nodiscard]] std::vector<RecordTarget::Kind> BuiltInKinds();
// Those of them on a PostgreSQL server (through libpq or ODBC).
[[nodiscard]] std::vector<RecordTarget::Kind> ServerKinds();
[[nodiscard]] bool IsServer(RecordTarget::Kind kind);

// A test's name for each kind.
[[nodiscard]] const char* KindName(RecordTarget::Kind kind);

}  // namespace velmora::testing
