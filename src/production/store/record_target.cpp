/*
 * Turns the text given to --db into a RecordTarget, choosing a helper by prefix and, failing that,
 * by whether the text looks like PostgreSQL. The preprocessor gives the PostgreSQL and ODBC
 * helpers one body per set of built-in clients, so ParseRecordTarget reads the same in any build.
 * A helper returns a target, or nullopt with the reason in `error`. Nothing here opens a
 * connection.
 */
#include "production/store/record_target.h"

#include <vector>

#include "production/store/odbc_target.h"
#ifdef VELMORA_WITH_POSTGRESQL
#include "production/store/postgres_options.h"
#endif

namespace velmora {
namespace {

using Kind = RecordTarget::Kind;

// Matched by case: "SQLITE:a.db" is no SQLite target and ends in the general --db message.
constexpr std::string_view kSqlitePrefix = "sqlite:";

// substr stops at the end of a short text, so "sql" against "sqlite:" compares unequal instead of
// reading past it.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool IsPostgresUri(std::string_view text) {
  return StartsWith(text, "postgresql://") || StartsWith(text, "postgres://");
}

// One '=' anywhere is enough, as in "host=db1 dbname=line", so this test is only fit for text
// whose other prefixes have been ruled out.
bool LooksLikePostgres(std::string_view text) {
  return IsPostgresUri(text) || text.find('=') != std::string_view::npos;
}

// A target of a database this build has no client for: named, with what --db takes instead.
std::optional<RecordTarget> NotBuilt(Kind kind, std::string& error) {
  error = std::string(NotBuiltIn(kind)) + " (--db takes " + RecordTargetForms() + ")";
  return std::nullopt;
}

// The build is checked before the path, so that a build without SQLite says so rather than asking
// for a file name.
std::optional<RecordTarget> SqliteTarget(std::string_view path, std::string& error) {
  if (!IsBuiltIn(Kind::kSqlite)) return NotBuilt(Kind::kSqlite, error);
  // SQLite takes an empty name as a temporary database that it deletes on closing; the records
  // would go with it.
  if (path.empty()) {
    error = "sqlite: needs a file name (sqlite:PATH)";
    return std::nullopt;
  }
  return RecordTarget{Kind::kSqlite, std::string(path), std::string(path)};
}

#ifdef VELMORA_WITH_POSTGRESQL

std::string ShownPostgres(const PostgresOptions& options) {
  const auto value = [&](std::string_view key) { return OptionValue(options, key); };
  std::string shown = "postgresql://";
  if (!value("user").empty()) shown += value("user") + "@";
  shown += value("host").empty() ? value("hostaddr") : value("host");
  if (!value("port").empty()) shown += ":" + value("port");
  shown += "/" + value("dbname");
  return shown;
}

std::optional<RecordTarget> PostgresTarget(std::string_view text, std::string& error) {
  const std::string conninfo(text);
  const std::optional<PostgresOptions> options = ReadPostgresOptions(conninfo);
  if (!options) {
    error =
        "the PostgreSQL connection string cannot be read (postgresql://USER@HOST/DB, or "
        "key=value pairs)";
    return std::nullopt;
  }
  // Looked up among the options read, not searched for in the text, so the URI and the key=value
  // form meet the same refusal.
  if (!OptionValue(*options, "password").empty()) {
    error =
        "a password on the command line is refused (every user of this host can read it): "
        "give it in PGPASSWORD or ~/.pgpass";
    return std::nullopt;
  }
  return RecordTarget{Kind::kPostgres, conninfo, ShownPostgres(*options)};
}

#elif defined(VELMORA_WITH_ODBC)

// Without libpq, its URI goes to PostgreSQL's ODBC driver; its key=value pairs have no reader.
std::optional<RecordTarget> PostgresTarget(std::string_view text, std::string& error) {
  // Key=value pairs pass LooksLikePostgres in this build too, so they arrive here and have to be
  // turned away.
  if (!IsPostgresUri(text)) {
    error =
        "this build reads no libpq connection string (it reaches PostgreSQL through ODBC): "
        "--db takes " +
        RecordTargetForms();
    return std::nullopt;
  }
  const std::optional<OdbcTarget> target = OdbcTargetFromUri(text, error);
  if (!target) return std::nullopt;
  // The kind is kOdbc although the text named PostgreSQL: it tells which client opens the
  // connection, and the location is now an ODBC string.
  return RecordTarget{Kind::kOdbc, target->connection, target->shown};
}

#else

// Read by libpq, which this build does not have.
std::optional<RecordTarget> PostgresTarget(std::string_view, std::string& error) {
  return NotBuilt(Kind::kPostgres, error);
}

#endif

#ifdef VELMORA_WITH_ODBC

std::optional<RecordTarget> OdbcTargetOf(std::string_view connection, std::string& error) {
  const std::optional<OdbcTarget> target = ReadOdbcTarget(connection, error);
  if (!target) return std::nullopt;
  return RecordTarget{Kind::kOdbc, target->connection, target->shown};
}

#else

std::optional<RecordTarget> OdbcTargetOf(std::string_view, std::string& error) {
  return NotBuilt(Kind::kOdbc, error);
}

#endif

}  // namespace

std::string RecordTargetForms() {
  std::vector<std::string_view> forms;
  if (IsBuiltIn(Kind::kSqlite)) forms.push_back("sqlite:PATH");
  // Either client can take the URI, so it is listed once for both; the libpq string below needs
  // libpq itself.
  if (IsBuiltIn(Kind::kPostgres) || IsBuiltIn(Kind::kOdbc))
    forms.push_back("postgresql://USER@HOST/DB");
  if (IsBuiltIn(Kind::kPostgres)) forms.push_back("a libpq connection string");
  if (IsBuiltIn(Kind::kOdbc)) forms.push_back("odbc:CONNECTION-STRING");
  std::string text;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    // The last form is joined by "or", the ones before it by commas: three forms read "A, B or C",
    // two "A or B", and a single one stands alone.
    if (i > 0) text += i + 1 == forms.size() ? " or " : ", ";
    text += forms[i];
  }
  return text;
}

// The prefixes go first because a file name or an ODBC string may hold '=': "odbc:DSN=line" would
// otherwise be taken for libpq's pairs.
std::optional<RecordTarget> ParseRecordTarget(std::string_view text, std::string& error) {
  if (StartsWith(text, kSqlitePrefix))
    return SqliteTarget(text.substr(kSqlitePrefix.size()), error);
  if (StartsWith(text, kOdbcPrefix)) return OdbcTargetOf(text.substr(kOdbcPrefix.size()), error);
  if (LooksLikePostgres(text)) return PostgresTarget(text, error);
  error = "--db takes " + RecordTargetForms();
  return std::nullopt;
}

}  // namespace velmora
