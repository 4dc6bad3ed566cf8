/*
 * Picks the database client by the target's kind and returns it behind the common SqlConnection
 * interface, so callers need not know which one they hold. Build macros decide which clients are
 * compiled in; the helper for a missing one still exists, and throws when called. Only SQLite's
 * helper is told what the connection is for.
 */
#include "production/store/open_connection.h"

#include <string>

#ifdef VELMORA_WITH_ODBC
#include "production/store/environment_variable.h"
#include "production/store/odbc_connection.h"
#include "production/store/odbc_target.h"
#endif
#ifdef VELMORA_WITH_POSTGRESQL
#include "production/store/postgres_connection.h"
#endif
#ifdef VELMORA_WITH_SQLITE
#include "production/store/sqlite_connection.h"
#endif

namespace velmora {
namespace {

using Kind = RecordTarget::Kind;

// Unused where every database is built in.
[[maybe_unused, noreturn]] void RefuseNotBuilt(Kind kind) {
  // Being noreturn, this lets a helper without its client end in the call with no return value.
  throw SqlError(std::string(NotBuiltIn(kind)));
}

std::unique_ptr<SqlConnection> OpenSqlite([[maybe_unused]] const RecordTarget& target,
                                          [[maybe_unused]] ConnectionUse use) {
#ifdef VELMORA_WITH_SQLITE
  // Reading must not create a file, so only the other use gets kCreate.
  return std::make_unique<SqliteConnection>(target.location, use == ConnectionUse::kReading
                                                                 ? SqliteConnection::Mode::kReadOnly
                                                                 : SqliteConnection::Mode::kCreate);
#else
  RefuseNotBuilt(Kind::kSqlite);
#endif
}

std::unique_ptr<SqlConnection> OpenPostgres([[maybe_unused]] const RecordTarget& target) {
#ifdef VELMORA_WITH_POSTGRESQL
  return std::make_unique<PostgresConnection>(target.location);
#else
  RefuseNotBuilt(Kind::kPostgres);
#endif
}

std::unique_ptr<SqlConnection> OpenOdbc([[maybe_unused]] const RecordTarget& target) {
#ifdef VELMORA_WITH_ODBC
  // The password joins the connection strings here, from the environment, so the target itself
  // need not carry it.
  return std::make_unique<OdbcConnection>(
      OdbcConnectionAttempts(target.location, &EnvironmentVariable));
#else
  RefuseNotBuilt(Kind::kOdbc);
#endif
}

}  // namespace

std::unique_ptr<SqlConnection> OpenConnection(const RecordTarget& target, ConnectionUse use) {
  switch (target.kind) {
    case Kind::kSqlite:
      return OpenSqlite(target, use);
    case Kind::kPostgres:
      return OpenPostgres(target);
    case Kind::kOdbc:
      return OpenOdbc(target);
  }
  // Reached only by a kind outside the cases above. With no default in the switch, a compiler can
  // warn when a new kind is not handled.
  throw SqlError("the records' database is of no known kind");
}

}  // namespace velmora
