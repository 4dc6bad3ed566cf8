// --db's ODBC forms: libpq's URI as a connection string for PostgreSQL's ODBC driver, the
// refusals (a password, what cannot be read or given), and the connection strings tried, with
// the limits, PGPASSWORD's password and the driver's other name added.
#include "production/store/odbc_target.h"

#include <gtest/gtest.h>

#include <map>

#include "production/store/odbc_connection_string.h"

namespace velmora {
namespace {

TEST(OdbcTarget, AUriBecomesAConnectionStringForPostgresqlsDriver) {
  struct Case {
    const char* uri;
    const char* connection;
    const char* shown;
  } const cases[] = {
      {"postgresql://op@db.plant/production",
       "Driver={PostgreSQL Unicode(x64)};Server=db.plant;Database=production;Uid=op",
       "postgresql://op@db.plant/production"},
      {"postgres://db.plant:5433/production",
       "Driver={PostgreSQL Unicode(x64)};Server=db.plant;Port=5433;Database=production",
       "postgresql://db.plant:5433/production"},
      {"postgresql://op@%2Ftmp%2Fpg:5432/records",
       "Driver={PostgreSQL Unicode(x64)};Server=/tmp/pg;Port=5432;Database=records;Uid=op",
       "postgresql://op@/tmp/pg:5432/records"},
      {"postgresql://[::1]:5432/records",
       "Driver={PostgreSQL Unicode(x64)};Server=::1;Port=5432;Database=records",
       "postgresql://::1:5432/records"},
      {"postgresql://a.plant:5432,b.plant:5433/records",
       "Driver={PostgreSQL Unicode(x64)};Server=a.plant,b.plant;Port=5432,5433;Database=records",
       "postgresql://a.plant,b.plant:5432,5433/records"},
      {"postgresql:///records?host=/run/pg&user=line%203&sslmode=require",
       "Driver={PostgreSQL Unicode(x64)};Server=/run/pg;Database=records;Uid=line 3;"
       "SSLMode=require",
       "postgresql://line 3@/run/pg/records"},
      {"postgresql://op%7Dx@db.plant/caf%C3%A9",
       "Driver={PostgreSQL Unicode(x64)};Server=db.plant;Database=café;Uid=op}x",
       "postgresql://op}x@db.plant/café"},
      {"postgresql://db.plant", "Driver={PostgreSQL Unicode(x64)};Server=db.plant",
       "postgresql://db.plant/"},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<OdbcTarget> target = OdbcTargetFromUri(c.uri, error);
    ASSERT_TRUE(target) << c.uri << ": " << error;
    EXPECT_EQ(target->connection, c.connection) << c.uri;
    EXPECT_EQ(target->shown, c.shown) << c.uri;
  }
}

TEST(OdbcTarget, AUriWithAPasswordOrWhatTheDriverCannotBeGivenIsRefused) {
  struct Case {
    const char* uri;
    const char* why;
  } const cases[] = {
      {"postgresql://op:s3cret@db.plant/production", "PGPASSWORD"},
      {"postgresql://op:@db.plant/production", "PGPASSWORD"},
      {"postgresql://op@db.plant/production?password=s3cret", "PGPASSWORD"},
      {"postgresql://op@db.plant/production?sslpassword=s3cret", "PGPASSWORD"},
      {"postgresql://op@db.plant/production?options=-c%20x%3Ds3cret", "parameter options"},
      {"postgresql://op@db.plant/production?sslmode", "cannot be read"},
      {"postgresql://op%3Bx@db.plant/production", "with a ; in it"},
      {"postgresql://op@db.plant/%7Bproduction", "starts with {"},
      {"postgresql://op@db.plant/pro%4duction%", "cannot be read"},
      {"postgresql://op@db.plant:54x/production", "cannot be read"},
      {"postgresql://op@[::1/production", "cannot be read"},
      {"mysql://op@db.plant/production", "cannot be read"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(OdbcTargetFromUri(c.uri, error)) << c.uri;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.uri << ": " << error;
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
  }
}

TEST(OdbcTarget, AConnectionStringIsTakenAsItsPairsAndShownWithoutAnySecret) {
  std::string error;
  const std::optional<OdbcTarget> target =
      ReadOdbcTarget(" Driver = {PostgreSQL Unicode} ; Server=db.plant;; Uid = op ;", error);
  ASSERT_TRUE(target) << error;
  EXPECT_EQ(target->connection, "Driver={PostgreSQL Unicode};Server=db.plant;Uid=op");
  EXPECT_EQ(target->shown, "odbc:Driver={PostgreSQL Unicode};Server=db.plant;Uid=op");
  for (const char* refused :
       {"DSN=records;pwd=s3cret", "Password={s3;cret};DSN=records",
        "DSN=records;PQOPT={password=s3cret}", "DSN", "Driver={open", "DSN={a}b", "=records", ""}) {
    EXPECT_FALSE(ReadOdbcTarget(refused, error)) << refused;
    EXPECT_EQ(error.find("s3"), std::string::npos) << error;
  }
}

TEST(OdbcConnectionString, PairsAreReadAndWrittenWithTheirBraces) {
  const OdbcPairs pairs = {
      {"Driver", "PostgreSQL Unicode"}, {"Pwd", "a;b}"}, {"Database", "x}y{"}, {"Uid", "{op} "},
      {"Server", "db plant"},           {"Port", "5432"}};
  const std::string text = WriteOdbcPairs(pairs);
  EXPECT_EQ(text,
            "Driver={PostgreSQL Unicode};Pwd={a;b}}};Database=x}y{;Uid={{op}} };Server=db plant;"
            "Port=5432");
  EXPECT_EQ(ReadOdbcPairs(text), pairs);
  EXPECT_EQ(OdbcValue(pairs, "DATABASE"), "x}y{");
  EXPECT_EQ(OdbcValue(pairs, "Host"), std::nullopt);
}

// The environment a test gives: its variables, and none else.
ReadVariable Variables(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

TEST(OdbcConnectionAttempts, AddTheLimitsThePasswordAndTheDriversOtherName) {
  struct Case {
    const char* name;
    const char* connection;
    std::map<std::string, std::string> environment;
    std::vector<std::string> attempts;
  } const cases[] = {
      {"a DSN, without a password",
       "DSN=records",
       {},
       {"DSN=records;KeepaliveTime=4;KeepaliveInterval=2;"
        "pqopt={keepalives_count=3 tcp_user_timeout=10000};Protocol=7.4-0"}},
      {"the limits the string sets are its own",
       "DSN=records;keepalivetime=30;PQOPT={sslmode=require}",
       {},
       {"DSN=records;keepalivetime=30;PQOPT={sslmode=require};KeepaliveInterval=2;"
        "Protocol=7.4-0"}},
      {"PGPASSWORD's password, in braces",
       "Driver={PostgreSQL Unicode};Server=db.plant",
       {{"PGPASSWORD", "s3;cret} é"}},
       {"Driver={PostgreSQL Unicode};Server=db.plant;KeepaliveTime=4;KeepaliveInterval=2;"
        "pqopt={keepalives_count=3 tcp_user_timeout=10000};Protocol=7.4-0;Pwd={s3;cret}} é}"}},
      {"Windows' name of the driver, then unixODBC's",
       "Driver={PostgreSQL Unicode(x64)};Server=db.plant",
       {{"PGUSER", "op"}},
       {"Driver={PostgreSQL Unicode(x64)};Server=db.plant;KeepaliveTime=4;KeepaliveInterval=2;"
        "pqopt={keepalives_count=3 tcp_user_timeout=10000};Protocol=7.4-0",
        "Driver={PostgreSQL Unicode};Server=db.plant;KeepaliveTime=4;KeepaliveInterval=2;"
        "pqopt={keepalives_count=3 tcp_user_timeout=10000};Protocol=7.4-0"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OdbcConnectionAttempts(c.connection, Variables(c.environment)), c.attempts) << c.name;
}

}  // namespace
}  // namespace velmora
