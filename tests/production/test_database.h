#pragma once

#include <memory>
#include <string>
#include <vector>

#include "production/store/record_target.h"
#include "production/store/sql_connection.h"
#include "support/temp_dir.h"
#ifdef VELMORA_WITH_POSTGRESQL
#include "support/postgres_server.h"
#endif

namespace velmora::testing {

// One database of either kind for one test case: an SQLite file in a folder of its own, or a
// database on a PostgreSQL server of its own.
class TestDatabase {
 public:
  // Throws std::runtime_error when the server does not start.
  explicit TestDatabase(RecordTarget::Kind kind);

  [[nodiscard]] RecordTarget::Kind Kind() const { return kind_; }
  // The SQLite file, or libpq's connection string.
  [[nodiscard]] const std::string& Location() const { return location_; }
  [[nodiscard]] std::unique_ptr<SqlConnection> Connect() const;

 private:
  RecordTarget::Kind kind_;
  TempDir dir_;
#ifdef VELMORA_WITH_POSTGRESQL
  std::unique_ptr<support::PostgresServer> server_;
#endif
  std::string location_;
};

// The kinds of database this build has, for the cases that run once in each.
[[nodiscard]] std::vector<RecordTarget::Kind> BuiltInKinds();

// A test's name for either kind.
[[nodiscard]] const char* KindName(RecordTarget::Kind kind);

}  // namespace velmora::testing
