// What --db accepts, that a password given on the command line is refused without being
// repeated, and that a database the build has no client for is refused by name.
#include "production/store/record_target.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Kind = RecordTarget::Kind;

// Where libpq's URI goes in this build: to libpq, or without it to PostgreSQL's ODBC driver.
Kind UriKind() {
  return IsBuiltIn(Kind::kPostgres) || !IsBuiltIn(Kind::kOdbc) ? Kind::kPostgres : Kind::kOdbc;
}

// Each database this build has is named; one it has not is refused, saying so.
TEST(RecordTarget, NamesEitherDatabaseOrRefusesOneNotBuiltIn) {
  struct Case {
    const char* given;
    Kind kind;
    const char* shown;
  } const cases[] = {
      {"sqlite:/srv/line 3/records.db", Kind::kSqlite, "/srv/line 3/records.db"},
      {"postgresql://op@db.plant/production", UriKind(), "postgresql://op@db.plant/production"},
      {"postgres://db.plant:5433/production", UriKind(), "postgresql://db.plant:5433/production"},
      {"host=/tmp/pg port=5432 user=velmora dbname=records", Kind::kPostgres,
       "postgresql://velmora@/tmp/pg:5432/records"},
      {"odbc:DSN=records", Kind::kOdbc, "odbc:DSN=records"},
      {"odbc:Driver={PostgreSQL Unicode(x64)};Server=db.plant;Database=production;Uid=op",
       Kind::kOdbc,
       "odbc:Driver={PostgreSQL Unicode(x64)};Server=db.plant;Database=production;Uid=op"},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<RecordTarget> target = ParseRecordTarget(c.given, error);
    if (!IsBuiltIn(c.kind)) {
      EXPECT_FALSE(target) << c.given;
      // libpq's key=value pairs, in a build that reaches PostgreSQL through ODBC alone, are
      // refused as a form it does not read.
      if (c.kind != Kind::kPostgres || !IsBuiltIn(Kind::kOdbc)) {
        EXPECT_EQ(error.rfind(NotBuiltIn(c.kind), 0), 0u) << error;
      }
      EXPECT_NE(error.find(RecordTargetForms()), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(target) << c.given << ": " << error;
    EXPECT_EQ(target->kind, c.kind) << c.given;
    EXPECT_EQ(target->shown, c.shown) << c.given;
  }
}

TEST(RecordTarget, APasswordOrAnUnreadableStringIsRefusedWithoutBeingRepeated) {
  const char* const refused[] = {
      "postgresql://op:s3cret@db.plant/production",
      "postgresql://op@db.plant/production?password=s3cret",
      "host=db.plant password=s3cret dbname=production",
      "host=db.plant password='s3cret dbname=production",  // an unclosed quote
      "odbc:Driver={PostgreSQL Unicode};Server=db.plant;Pwd=s3cret",
      "odbc:DSN=records;PASSWORD={s3cret}",
      "odbc:DSN=records;pqopt={sslpassword=s3cret}",
      "odbc:Driver={PostgreSQL Unicode;Pwd=s3cret",  // an unclosed brace
      "odbc:",
      "records.db",  // no kind
      "sqlite:",
  };
  for (const char* given : refused) {
    std::string error;
    EXPECT_FALSE(ParseRecordTarget(given, error)) << given;
    EXPECT_FALSE(error.empty()) << given;
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
  }
}

TEST(RecordTarget, TheFormsNameEveryClientBuiltIn) {
  const std::string forms = RecordTargetForms();
  EXPECT_EQ(forms.find("sqlite:PATH") != std::string::npos, IsBuiltIn(Kind::kSqlite)) << forms;
  EXPECT_EQ(forms.find("libpq") != std::string::npos, IsBuiltIn(Kind::kPostgres)) << forms;
  EXPECT_EQ(forms.find("odbc:") != std::string::npos, IsBuiltIn(Kind::kOdbc)) << forms;
  EXPECT_EQ(forms.find("postgresql://") != std::string::npos,
            IsBuiltIn(Kind::kPostgres) || IsBuiltIn(Kind::kOdbc))
      << forms;
}

}  // namespace
}  // namespace velmora
