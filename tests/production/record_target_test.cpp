// What --db accepts, that a password given on the command line is refused without being
// repeated, and that a database the build has no client for is refused by name.
#include "production/store/record_target.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Each database this build has is named; one it has not is refused, saying so.
TEST(RecordTarget, NamesEitherDatabaseOrRefusesOneNotBuiltIn) {
  struct Case {
    const char* given;
    RecordTarget::Kind kind;
    const char* shown;
  } const cases[] = {
      {"sqlite:/srv/line 3/records.db", RecordTarget::Kind::kSqlite, "/srv/line 3/records.db"},
      {"postgresql://op@db.plant/production", RecordTarget::Kind::kPostgres,
       "postgresql://op@db.plant/production"},
      {"postgres://db.plant:5433/production", RecordTarget::Kind::kPostgres,
       "postgresql://db.plant:5433/production"},
      {"host=/tmp/pg port=5432 user=velmora dbname=records", RecordTarget::Kind::kPostgres,
       "postgresql://velmora@/tmp/pg:5432/records"},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<RecordTarget> target = ParseRecordTarget(c.given, error);
    if (!IsBuiltIn(c.kind)) {
      EXPECT_FALSE(target) << c.given;
      EXPECT_EQ(error.rfind(NotBuiltIn(c.kind), 0), 0u) << error;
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
      "records.db",                                        // neither kind
      "sqlite:",
  };
  for (const char* given : refused) {
    std::string error;
    EXPECT_FALSE(ParseRecordTarget(given, error)) << given;
    EXPECT_FALSE(error.empty()) << given;
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace velmora
