// A PostgreSQL connection's waits all end: the limits added to the connection string unless
// it or the environment sets them, and the session's own settings.
#include "production/store/postgres_options.h"

#include <gtest/gtest.h>

#include <map>

#include "production/store/postgres_connection.h"
#include "production/test_database.h"

namespace velmora {
namespace {

using Options = std::map<std::string, std::string>;

const char* NoEnvironment(const char*) {
  return nullptr;
}

Options Read(const std::string& conninfo) {
  const std::optional<PostgresOptions> options = ReadPostgresOptions(conninfo);
  EXPECT_TRUE(options) << conninfo;
  if (!options) return {};
  return Options(options->begin(), options->end());
}

TEST(PostgresOptions, LimitsAreAddedWhereTheConnectionStringSetsNone) {
  struct Case {
    const char* given;
    const char* environment;  // a variable set, if any
    Options expected;
  } const cases[] = {
      {"host=/tmp/pg port=5432 user=velmora dbname=records",
       nullptr,
       {{"host", "/tmp/pg"},
        {"port", "5432"},
        {"user", "velmora"},
        {"dbname", "records"},
        {"connect_timeout", "5"},
        {"keepalives", "1"},
        {"keepalives_idle", "4"},
        {"keepalives_interval", "2"},
        {"keepalives_count", "3"},
        {"tcp_user_timeout", "10000"}}},
      {"postgresql://op@db.plant:5433/production?connect_timeout=2&keepalives=0",
       nullptr,
       {{"host", "db.plant"},
        {"port", "5433"},
        {"user", "op"},
        {"dbname", "production"},
        {"connect_timeout", "2"},
        {"keepalives", "0"},
        {"keepalives_idle", "4"},
        {"keepalives_interval", "2"},
        {"keepalives_count", "3"},
        {"tcp_user_timeout", "10000"}}},
      {"host=db.plant keepalives_idle=30 keepalives_count=9 tcp_user_timeout=60000",
       nullptr,
       {{"host", "db.plant"},
        {"connect_timeout", "5"},
        {"keepalives", "1"},
        {"keepalives_idle", "30"},
        {"keepalives_interval", "2"},
        {"keepalives_count", "9"},
        {"tcp_user_timeout", "60000"}}},
      {"postgres://db.plant/production",
       "PGCONNECT_TIMEOUT",
       {{"host", "db.plant"},
        {"dbname", "production"},
        {"keepalives", "1"},
        {"keepalives_idle", "4"},
        {"keepalives_interval", "2"},
        {"keepalives_count", "3"},
        {"tcp_user_timeout", "10000"}}},
      {R"(host='/srv/line 3' application_name='it\'s a \\ test')",
       nullptr,
       {{"host", "/srv/line 3"},
        {"application_name", R"(it's a \ test)"},
        {"connect_timeout", "5"},
        {"keepalives", "1"},
        {"keepalives_idle", "4"},
        {"keepalives_interval", "2"},
        {"keepalives_count", "3"},
        {"tcp_user_timeout", "10000"}}},
  };
  for (const Case& c : cases) {
    const std::optional<PostgresOptions> given = ReadPostgresOptions(c.given);
    ASSERT_TRUE(given) << c.given;
    const std::string variable = c.environment ? c.environment : "";
    const std::string conninfo = ConnectionStringWithLimits(
        *given, [&](const char* name) { return name == variable ? "10" : nullptr; });
    EXPECT_EQ(Read(conninfo), c.expected) << c.given << " gave " << conninfo;
  }
}

TEST(PostgresOptions, AreWrittenAsQuotedPairs) {
  const std::optional<PostgresOptions> given =
      ReadPostgresOptions("postgresql:///records?host=/tmp/pg");
  ASSERT_TRUE(given);
  EXPECT_EQ(ConnectionStringWithLimits(*given, &NoEnvironment),
            "dbname='records' host='/tmp/pg' connect_timeout='5' keepalives='1' "
            "keepalives_idle='4' keepalives_interval='2' keepalives_count='3' "
            "tcp_user_timeout='10000'");
}

TEST(PostgresOptions, AnUnreadableStringIsNone) {
  EXPECT_FALSE(ReadPostgresOptions("host=db.plant password='s3cret"));
  EXPECT_FALSE(ReadPostgresOptions("postgresql://[db.plant/records"));
}

TEST(PostgresSession, LimitsItsStatementsAndFlushesItsCommits) {
  const testing::TestDatabase db(RecordTarget::Kind::kPostgres);
  // The server's default, for this database, is not to wait for the disk.
  db.Connect()->Run("ALTER DATABASE records SET synchronous_commit TO off");
  const std::unique_ptr<SqlConnection> connection = db.Connect();
  EXPECT_EQ(SingleValue(connection->Run("SHOW statement_timeout")), "20s");
  EXPECT_EQ(SingleValue(connection->Run("SHOW synchronous_commit")), "on");
  EXPECT_EQ(SingleValue(connection->Run("SHOW lock_timeout")), "0");
  {
    SqlTransaction lazy(*connection, SqlConnection::Durability::kLazy);
    EXPECT_EQ(SingleValue(connection->Run("SHOW synchronous_commit")), "off");
    lazy.Commit();
  }
  EXPECT_EQ(SingleValue(connection->Run("SHOW synchronous_commit")), "on");
  // After a Stop, no statement waits long for a lock, in a transaction or out of one.
  connection->Cancel();
  EXPECT_EQ(SingleValue(connection->Run("SHOW lock_timeout")), "100ms");
  SqlTransaction transaction(*connection);
  EXPECT_EQ(SingleValue(connection->Run("SHOW lock_timeout")), "100ms");
}

TEST(PostgresSession, AStringThatCannotBeReadIsRefusedWithoutBeingRepeated) {
  try {
    PostgresConnection connection("host=db.plant password='s3cret");
    ADD_FAILURE() << "connected";
  } catch (const SqlError& e) {
    EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace velmora
