/*
 * Gives a test case a place for its records: a file path in a temporary folder for SQLite, or a
 * database on a PostgreSQL server that is either started for the object or named by the
 * environment. The constructor leaves the result in location_, which Connect() opens anew at each
 * call. Only a database created on the environment's server is noted in made_, and the destructor
 * drops just that one.
 */
#include "production/test_database.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "production/store/open_connection.h"
#ifdef VELMORA_WITH_ODBC
#include "production/store/odbc_connection_string.h"
#include "production/store/odbc_target.h"
#endif

namespace velmora::testing {
namespace {

using Kind = RecordTarget::Kind;

// BuiltInKinds() walks this list, so a kind left out here is missing from the cases even when the
// build has it.
constexpr Kind kAllKinds[] = {Kind::kSqlite, Kind::kPostgres, Kind::kOdbc};

#if defined(VELMORA_WITH_ODBC) && defined(VELMORA_TEST_POSTGRES_SERVER)

// The server's libpq key=value pairs (none quoted: a folder of the server's own, a role and a
// database named by the tests) as an ODBC connection string to PostgreSQL's driver.
std::string OdbcLocation(const std::string& conninfo) {
  constexpr std::pair<std::string_view, const char*> kKeywords[] = {
      {"host", "Server"}, {"port", "Port"}, {"user", "Uid"}, {"dbname", "Database"}};
  OdbcPairs pairs{{"Driver", std::string(kUnixPostgresDriver)}};
  std::istringstream words(conninfo);
  for (std::string word; words >> word;) {
    // The first '=' ends the key, so a value may contain others: "host=/tmp/a=b" gives Server the
    // value "/tmp/a=b". A key outside the table adds nothing.
    const std::size_t equals = word.find('=');
    for (const auto& [libpq, odbc] : kKeywords)
      if (word.substr(0, equals) == libpq) pairs.emplace_back(odbc, word.substr(equals + 1));
  }
  return WriteOdbcPairs(pairs);
}

#endif

// A name no other case's database has, on a server that several may share.
std::string FreshDatabaseName() {
  // The clock tells apart test programs running side by side; the counter tells apart calls in one
  // program that read the same time.
  static std::atomic<unsigned> made{0};
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  return "records_" + std::to_string(now) + "_" + std::to_string(++made);
}

}  // namespace

TestDatabase::TestDatabase(RecordTarget::Kind kind) : kind_(kind) {
  if (!IsBuiltIn(kind)) throw std::runtime_error(std::string(NotBuiltIn(kind)));
  if (kind == Kind::kSqlite) {
    location_ = (dir_.path() / "records.db").string();
    return;
  }
#ifdef VELMORA_TEST_POSTGRES_SERVER
  StartServer();
#else
  UseGivenServer();
#endif
}

TestDatabase::~TestDatabase() {
  if (made_.empty()) return;
  try {
    // Connects to the server's own location, not to location_, because PostgreSQL refuses to drop
    // the database a session is using. FORCE ends other sessions still open on it.
    OpenConnection({kind_, given_server_, given_server_}, ConnectionUse::kRecording)
        ->Run("DROP DATABASE IF EXISTS \"" + made_ + "\" WITH (FORCE)");
  } catch (const SqlError&) {
    // The server goes with the test run: a database left there is not in anyone's way.
  }
}

void TestDatabase::StartServer() {
#ifdef VELMORA_TEST_POSTGRES_SERVER
  std::string error;
  server_ = support::PostgresServer::Start(error);
  if (!server_) throw std::runtime_error(error);
  // server_ already owns the running server here, so a throw releases it as the constructor
  // unwinds.
  if (!server_->CreateDatabase("records", error)) throw std::runtime_error(error);
  location_ = server_->ConnectionString("records");
#ifdef VELMORA_WITH_ODBC
  if (kind_ == Kind::kOdbc) location_ = OdbcLocation(location_);
#endif
#endif
}

void TestDatabase::UseGivenServer() {
#ifdef VELMORA_WITH_ODBC
  const char* server = std::getenv(kOdbcServerVariable);
  // Only ODBC can use a server from the environment, and a variable set to nothing counts as
  // unset.
  if (kind_ != Kind::kOdbc || server == nullptr || *server == '\0')
    throw std::runtime_error(std::string("no PostgreSQL server for the database cases: run them "
                                         "under scripts/with-postgres, which names one in ") +
                             kOdbcServerVariable);
  given_server_ = server;
  const std::string name = FreshDatabaseName();
  try {
    OpenConnection({kind_, given_server_, given_server_}, ConnectionUse::kRecording)
        ->Run("CREATE DATABASE \"" + name + "\"");
  } catch (const SqlError& e) {
    throw std::runtime_error(std::string("the test's database could not be made: ") + e.what());
  }
  // Noted only after CREATE DATABASE has succeeded, so the destructor has nothing to drop before
  // that.
  made_ = name;
  OdbcPairs pairs = ReadOdbcPairs(given_server_).value_or(OdbcPairs{});
  // The given string may name a database already; it is taken out so that the new one is the only
  // Database pair.
  std::erase_if(pairs, [](const auto& pair) { return SameOdbcKeyword(pair.first, "Database"); });
  pairs.emplace_back("Database", name);
  location_ = WriteOdbcPairs(pairs);
#else
  throw std::runtime_error("this build can start no PostgreSQL server for the tests");
#endif
}

std::unique_ptr<SqlConnection> TestDatabase::Connect() const {
  return OpenConnection({kind_, location_, location_}, ConnectionUse::kRecording);
}

std::vector<Kind> BuiltInKinds() {
  std::vector<Kind> kinds;
  for (const Kind kind : kAllKinds)
    if (IsBuiltIn(kind)) kinds.push_back(kind);
  return kinds;
}

std::vector<Kind> ServerKinds() {
  std::vector<Kind> kinds;
  for (const Kind kind : BuiltInKinds())
    if (IsServer(kind)) kinds.push_back(kind);
  return kinds;
}

bool IsServer(Kind kind) {
  return kind != Kind::kSqlite;
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kSqlite:
      return "SQLite";
    case Kind::kPostgres:
      return "PostgreSQL";
    case Kind::kOdbc:
      return "ODBC";
  }
  return "Unknown";
}

}  // namespace velmora::testing
