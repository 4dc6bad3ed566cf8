// The statements' $1, $2, ... as ODBC's ?s: each in its place, bound in the order they appear,
// and nothing touched inside quotes, identifiers and comments.
#include "production/store/odbc_markers.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(OdbcMarkers, EachParameterBecomesAMarkerBoundInTheOrderOfAppearance) {
  struct Case {
    const char* statement;
    const char* text;
    std::vector<std::size_t> values;
  } const cases[] = {
      {"SELECT 1", "SELECT 1", {}},
      {"SELECT $1, $2", "SELECT ?, ?", {0, 1}},
      {"SELECT $2, $1", "SELECT ?, ?", {1, 0}},
      {"VALUES ($1, $2, $1)", "VALUES (?, ?, ?)", {0, 1, 0}},
      {"WHERE n = $10 AND m=$3", "WHERE n = ? AND m=?", {9, 2}},
      {"SELECT $1::text, $2::bigint::oid", "SELECT ?::text, ?::bigint::oid", {0, 1}},
      {"SELECT '$1', $1", "SELECT '$1', ?", {0}},
      {"SELECT 'it''s $1', $2", "SELECT 'it''s $1', ?", {1}},
      {"SELECT E'\\' $1', $2", "SELECT E'\\' $1', ?", {1}},
      {"SELECT \"col$1\", \"a\"\"$2\", $3", "SELECT \"col$1\", \"a\"\"$2\", ?", {2}},
      {"SELECT a$1 FROM t$2 WHERE x = $3", "SELECT a$1 FROM t$2 WHERE x = ?", {2}},
      {"SELECT $$ $1 ? $$, $1", "SELECT $$ $1 ? $$, ?", {0}},
      {"SELECT $fn$ it's $1 $fn$, $2", "SELECT $fn$ it's $1 $fn$, ?", {1}},
      {"SELECT $1 -- $2 why?\n, $3", "SELECT ? -- $2 why?\n, ?", {0, 2}},
      {"SELECT /* $1 /* nested $2 */ ? */ $3", "SELECT /* $1 /* nested $2 */ ? */ ?", {2}},
      {"SELECT 'é' || $1", "SELECT 'é' || ?", {0}},
      {"SELECT 5 - $1", "SELECT 5 - ?", {0}},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<MarkedStatement> marked = MarkParameters(c.statement, error);
    ASSERT_TRUE(marked) << c.statement << ": " << error;
    EXPECT_EQ(marked->text, c.text) << c.statement;
    EXPECT_EQ(marked->values, c.values) << c.statement;
  }
}

TEST(OdbcMarkers, AStatementTheMarkersWouldReadWronglyIsRefused) {
  struct Case {
    const char* statement;
    const char* why;
  } const cases[] = {
      {"SELECT data ? 'key' FROM t WHERE id = $1", "a ? of its own"},
      {"SELECT $0", "$0"},
      {"SELECT 'open", "quote that does not end"},
      {"SELECT \"open", "quote that does not end"},
      {"SELECT E'\\'", "quote that does not end"},
      {"SELECT /* open /* */", "comment that does not end"},
      {"SELECT $tag$ open", "dollar quote that does not end"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(MarkParameters(c.statement, error)) << c.statement;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.statement << ": " << error;
  }
}

}  // namespace
}  // namespace velmora
