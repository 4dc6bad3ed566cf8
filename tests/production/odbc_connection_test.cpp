// A PostgreSQL server through ODBC, as the Windows programs reach one: values and UTF-8 texts
// there and back, the session's limits and commits, transactions as libpq has them, the
// driver's two names, a connection string's braces, and the data sources refused.
#include "production/store/odbc_connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "production/sql_record_store_fixture.h"
#include "production/store/odbc_connection_string.h"
#include "production/store/odbc_target.h"
#include "production/store/open_connection.h"

namespace velmora {
namespace {

using Kind = RecordTarget::Kind;
using testing::Database;
using testing::TestDatabase;

class OdbcConnectionTest : public ::testing::Test {
 protected:
  TestDatabase db_{Kind::kOdbc};
  std::unique_ptr<SqlConnection> connection_ = db_.Connect();
};

TEST_F(OdbcConnectionTest, ValuesGoAndComeBackAsTheyWere) {
  std::string accents;
  for (int i = 0; i < 2000; ++i)
    accents += "\xC3\xA9";  // é: more than one of the driver's pieces
  struct Case {
    const char* name;
    const char* statement;
    SqlValue value;
    SqlField expected;
  } const cases[] = {
      {"a text in UTF-8", "SELECT $1::text", std::string("Jöb é € \xF0\x9D\x84\x9E"),
       "Jöb é € \xF0\x9D\x84\x9E"},
      {"an empty text, which is no NULL", "SELECT $1::text", std::string(), ""},
      {"a long text", "SELECT $1::text", accents, accents},
      {"NULL", "SELECT $1::text", std::monostate(), std::nullopt},
      {"the largest integer", "SELECT $1::bigint", std::int64_t{9223372036854775807},
       "9223372036854775807"},
      {"a negative integer", "SELECT $1::bigint - 1", std::int64_t{-5}, "-6"},
      {"a real", "SELECT $1::float8", 1.25, "1.25"},
      {"a real that binary cannot hold", "SELECT $1::float8", 0.1, "0.1"},
  };
  for (const auto& c : cases) {
    const std::vector<SqlRow> rows = connection_->Run(c.statement, {c.value});
    ASSERT_EQ(rows.size(), 1u) << c.name;
    ASSERT_EQ(rows[0].size(), 1u) << c.name;
    EXPECT_EQ(rows[0][0], c.expected) << c.name;
  }
}

TEST_F(OdbcConnectionTest, AParameterUsedTwiceOrOutOfOrderTakesItsOwnValue) {
  EXPECT_EQ(SingleValue(connection_->Run("SELECT $2::text || $1::text || $2::text",
                                         {std::string("a"), std::string("b")})),
            "bab");
  EXPECT_THROW(connection_->Run("SELECT $3::text", {std::string("a")}), SqlError);
}

// Bound as texts, integers go where the server wants an int: psqlODBC's typed ones are cast to
// int8, which pg_advisory_lock_shared(int, int) does not take.
TEST_F(OdbcConnectionTest, ValuesAreReadByTheServerWhereTheyStand) {
  EXPECT_NO_THROW(connection_->Run("SELECT pg_advisory_lock_shared($1, $2)",
                                   {std::int64_t{0x7E1D}, std::int64_t{17}}));
  EXPECT_EQ(SingleValue(connection_->Run("SELECT $1 + 1", {std::int64_t{5}})), "6");
  EXPECT_EQ(SingleValue(connection_->Run("SELECT $1 = 'x'", {std::string("x")})), "1");
}

TEST(OdbcConnection, AJobNamedInUtf8KeepsItsName) {
  const Database db(Kind::kOdbc);
  std::string error;
  const std::unique_ptr<SqlRecordStore> store = SqlRecordStore::Open(db.Target(), error);
  ASSERT_TRUE(store) << error;
  JobIdentity job = testing::SomeJob();
  job.station = "bänk-3 é";
  job.file = "C:\\fw\\café.hex";
  ASSERT_TRUE(store->BeginJob(job, error)) << error;
  const std::vector<SqlRow> rows = db.Connect()->Run("SELECT station, file FROM jobs");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "bänk-3 é");
  EXPECT_EQ(rows[0][1], "C:\\fw\\café.hex");
}

TEST_F(OdbcConnectionTest, StatementsOutsideATransactionAreCommittedAtOnce) {
  connection_->Run("CREATE TABLE t (x INTEGER)");
  connection_->Run("INSERT INTO t VALUES (1)");
  EXPECT_EQ(SingleValue(db_.Connect()->Run("SELECT count(*) FROM t")), "1");
  EXPECT_TRUE(connection_->Run("UPDATE t SET x = 2 WHERE x = 99").empty());
}

TEST_F(OdbcConnectionTest, ATransactionIsSeenOnlyOnceCommitted) {
  connection_->Run("CREATE TABLE t (x INTEGER)");
  const std::unique_ptr<SqlConnection> other = db_.Connect();
  connection_->Begin(SqlConnection::Durability::kFlushed);
  connection_->Run("INSERT INTO t VALUES (1)");
  EXPECT_EQ(SingleValue(other->Run("SELECT count(*) FROM t")), "0");
  connection_->Commit();
  EXPECT_EQ(SingleValue(other->Run("SELECT count(*) FROM t")), "1");
  connection_->Begin(SqlConnection::Durability::kFlushed);
  connection_->Run("INSERT INTO t VALUES (2)");
  connection_->Rollback();
  EXPECT_EQ(SingleValue(other->Run("SELECT count(*) FROM t")), "1");
  EXPECT_THROW(connection_->Commit(), SqlError) << "no transaction is open";
}

// As with libpq: a failed statement ends its transaction, whose later statements fail until
// it is rolled back; outside a transaction the next statement does not care.
TEST_F(OdbcConnectionTest, AFailedStatementEndsItsTransaction) {
  connection_->Run("CREATE TABLE t (x INTEGER)");
  connection_->Begin(SqlConnection::Durability::kFlushed);
  connection_->Run("INSERT INTO t VALUES (1)");
  EXPECT_THROW(connection_->Run("SELECT 1 / 0"), SqlError);
  try {
    connection_->Run("INSERT INTO t VALUES (2)");
    ADD_FAILURE() << "the transaction went on after its failed statement";
  } catch (const SqlError& e) {
    EXPECT_NE(std::string(e.what()).find("25P02"), std::string::npos) << e.what();
  }
  connection_->Rollback();
  EXPECT_EQ(SingleValue(connection_->Run("SELECT count(*) FROM t")), "0");
  EXPECT_THROW(connection_->Run("SELECT 1 / 0"), SqlError);
  EXPECT_EQ(SingleValue(connection_->Run("SELECT 2")), "2");
}

// A unique key checked at the commit fails the commit itself; nothing of the transaction is
// committed later, and the connection goes on.
TEST_F(OdbcConnectionTest, ACommitThatFailsLeavesNothingToCommitLater) {
  connection_->Run("CREATE TABLE t (x INTEGER UNIQUE DEFERRABLE INITIALLY DEFERRED)");
  connection_->Begin(SqlConnection::Durability::kFlushed);
  connection_->Run("INSERT INTO t VALUES (1)");
  connection_->Run("INSERT INTO t VALUES (1)");
  try {
    connection_->Commit();
    ADD_FAILURE() << "a commit against its unique key succeeded";
  } catch (const SqlError& e) {
    EXPECT_NE(std::string(e.what()).find("23505"), std::string::npos) << e.what();
  }
  connection_->Run("INSERT INTO t VALUES (2)");
  EXPECT_EQ(SingleValue(db_.Connect()->Run("SELECT string_agg(x::text, ',') FROM t")), "2");
}

TEST_F(OdbcConnectionTest, TheSessionLimitsItsStatementsAndFlushesCommitsUnlessLazy) {
  EXPECT_EQ(SingleValue(connection_->Run("SHOW statement_timeout")), "20s");
  EXPECT_EQ(SingleValue(connection_->Run("SHOW synchronous_commit")), "on");
  connection_->Begin(SqlConnection::Durability::kLazy);
  EXPECT_EQ(SingleValue(connection_->Run("SHOW synchronous_commit")), "off");
  connection_->Commit();
  EXPECT_EQ(SingleValue(connection_->Run("SHOW synchronous_commit")), "on");
  connection_->Begin(SqlConnection::Durability::kFlushed);
  EXPECT_EQ(SingleValue(connection_->Run("SHOW synchronous_commit")), "on");
  connection_->Rollback();
  EXPECT_EQ(SingleValue(connection_->RunAlone("SHOW synchronous_commit", {},
                                              SqlConnection::Durability::kLazy)),
            "off");
}

// libpq's URI for this server, as a user of the Windows programs gives it: the driver is asked
// for by its Windows name first (installed there), then by unixODBC's (installed here).
std::string UriOf(const std::string& location, const std::string& user) {
  const OdbcPairs pairs = ReadOdbcPairs(location).value_or(OdbcPairs{});
  std::string host;
  for (const char c : OdbcValue(pairs, "Server").value_or(""))
    host += c == '/' ? std::string("%2F") : std::string(1, c);
  return "postgresql://" + user + "@" + host + ":" + OdbcValue(pairs, "Port").value_or("5432") +
         "/" + OdbcValue(pairs, "Database").value_or("");
}

TEST_F(OdbcConnectionTest, AUriReachesTheServerWhicheverNameTheDriverHas) {
  // A role whose name has a brace, a space and an accent in it.
  connection_->Run("CREATE ROLE \"op}x é\" LOGIN");
  std::string error;
  const std::optional<RecordTarget> target =
      ParseRecordTarget(UriOf(db_.Location(), "op%7Dx%20%C3%A9"), error);
  ASSERT_TRUE(target) << error;
  if (IsBuiltIn(Kind::kPostgres)) {
    ASSERT_EQ(target->kind, Kind::kPostgres) << "libpq reads the URI where it is built in";
    std::optional<OdbcTarget> odbc =
        OdbcTargetFromUri(UriOf(db_.Location(), "op%7Dx%20%C3%A9"), error);
    ASSERT_TRUE(odbc) << error;
    const RecordTarget through_odbc{Kind::kOdbc, odbc->connection, odbc->shown};
    EXPECT_EQ(
        SingleValue(
            OpenConnection(through_odbc, ConnectionUse::kRecording)->Run("SELECT current_user")),
        "op}x é");
    return;
  }
  ASSERT_EQ(target->kind, Kind::kOdbc);
  EXPECT_EQ(
      SingleValue(OpenConnection(*target, ConnectionUse::kRecording)->Run("SELECT current_user")),
      "op}x é");
}

TEST(OdbcConnection, ADriverThatIsNotInstalledIsNamed) {
  try {
    OdbcConnection connection({"Driver={Velmora No Such Driver};Server=localhost"});
    ADD_FAILURE() << "connected through a driver that is not there";
  } catch (const SqlError& e) {
    EXPECT_NE(std::string(e.what()).find("is not installed"), std::string::npos) << e.what();
  }
}

// SQLite's ODBC driver (Debian's libsqliteodbc) stands for any database that is not PostgreSQL.
TEST(OdbcConnection, ADataSourceThatIsNotPostgresqlIsRefused) {
  try {
    // In memory: the driver under Wine is the host's, which would take a Windows path for a
    // file name.
    OdbcConnection connection({"Driver=SQLite3;Database=:memory:"});
    ADD_FAILURE() << "connected to SQLite as to PostgreSQL";
  } catch (const SqlError& e) {
    const std::string why = e.what();
    ASSERT_EQ(why.find("is not installed"), std::string::npos)
        << "SQLite's ODBC driver is not installed (Debian's libsqliteodbc): " << why;
    EXPECT_NE(why.find("is SQLite"), std::string::npos) << why;
    EXPECT_NE(why.find("not PostgreSQL"), std::string::npos) << why;
  }
}

#ifndef _WIN32

// A listening socket that never accepts: the connection is taken by the kernel, and the server's
// first word never comes.
class SilentServer {
 public:
  SilentServer() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    listening_ = socket_ >= 0 &&
                 ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                 ::listen(socket_, 8) == 0 &&
                 ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() {
    if (socket_ >= 0) ::close(socket_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  [[nodiscard]] bool Listening() const { return listening_; }
  [[nodiscard]] int Port() const { return port_; }

 private:
  int socket_;
  bool listening_ = false;
  int port_ = 0;
};

TEST(OdbcConnection, AServerThatNeverAnswersIsGivenUpAtTheConnectionsLimit) {
  const SilentServer server;
  ASSERT_TRUE(server.Listening());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(OdbcConnection({"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" +
                               std::to_string(server.Port()) + ";Database=records;Uid=velmora"}),
               SqlError);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(30)) << "the start of the connection has no limit";
  std::printf("  the connection was given up after %.1f s\n",
              std::chrono::duration<double>(took).count());
}

#endif

}  // namespace
}  // namespace velmora
