#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The database that keeps a job's records, as --db names it.
struct RecordTarget {
  // kPostgres goes through libpq, kOdbc through an ODBC driver (to a PostgreSQL server too).
  enum class Kind { kSqlite, kPostgres, kOdbc };

  Kind kind = Kind::kSqlite;
  std::string location;  // the SQLite file (UTF-8), libpq's or ODBC's connection string
  std::string shown;     // for messages: the file, or user@host:port/database without secrets
};

// Whether this build keeps records in databases of `kind` (VELMORA_SQLITE, VELMORA_POSTGRESQL,
// VELMORA_ODBC).
[[nodiscard]] constexpr bool IsBuiltIn(RecordTarget::Kind kind) {
  switch (kind) {
    case RecordTarget::Kind::kSqlite:
#ifdef VELMORA_WITH_SQLITE
      return true;
#else
      return false;
#endif
    case RecordTarget::Kind::kPostgres:
#ifdef VELMORA_WITH_POSTGRESQL
      return true;
#else
      return false;
#endif
    case RecordTarget::Kind::kOdbc:
#ifdef VELMORA_WITH_ODBC
      return true;
#else
      return false;
#endif
  }
  return false;
}

// Why records of `kind` are refused by a build without it.
[[nodiscard]] constexpr std::string_view NotBuiltIn(RecordTarget::Kind kind) {
  switch (kind) {
    case RecordTarget::Kind::kSqlite:
      return "this build keeps no records in SQLite files";
    case RecordTarget::Kind::kPostgres:
      return "this build keeps no records on a PostgreSQL server";
    case RecordTarget::Kind::kOdbc:
      return "this build keeps no records through ODBC";
  }
  return "this build keeps no such records";
}

// The forms of --db that this build takes, for help and messages: "sqlite:PATH,
// postgresql://USER@HOST/DB, a libpq connection string or odbc:CONNECTION-STRING", or those of
// the databases it has.
[[nodiscard]] std::string RecordTargetForms();

// The file that keeps the records when --db is not given, in the folder the tool started in.
inline constexpr std::string_view kDefaultRecordFile = "velmora-production.db";

// "sqlite:PATH", "postgresql://USER@HOST/DB" (or "postgres://..."), libpq's key=value pairs
// ("host=... dbname=..."), or "odbc:" and an ODBC connection string. A build without libpq but
// with ODBC reaches postgresql://... through PostgreSQL's ODBC driver. None, with why in
// `error`, for anything else, for a database this build has no client for, and for a
// connection string that holds a password: a command line is seen by every user of the host
// (ps) and kept in shell histories, so the password must come from PGPASSWORD (or, for libpq,
// ~/.pgpass). `error` never repeats the text given, since it may hold that password.
[[nodiscard]] std::optional<RecordTarget> ParseRecordTarget(std::string_view text,
                                                            std::string& error);

}  // namespace velmora
