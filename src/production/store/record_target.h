#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The database that keeps a job's records, as --db names it.
struct RecordTarget {
  enum class Kind { kSqlite, kPostgres };

  Kind kind = Kind::kSqlite;
  std::string location;  // the SQLite file (UTF-8), or libpq's connection string
  std::string shown;     // for messages: the file, or user@host:port/database without secrets
};

// Whether this build keeps records in databases of `kind` (VELMORA_SQLITE, VELMORA_POSTGRESQL).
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
  }
  return false;
}

// Why records of `kind` are refused by a build without it.
[[nodiscard]] constexpr std::string_view NotBuiltIn(RecordTarget::Kind kind) {
  return kind == RecordTarget::Kind::kSqlite ? "this build keeps no records in SQLite files"
                                             : "this build keeps no records on a PostgreSQL server";
}

// The forms of --db that this build takes, for help and messages: "sqlite:PATH,
// postgresql://USER@HOST/DB or a libpq connection string", or those of one database.
[[nodiscard]] std::string RecordTargetForms();

// The file that keeps the records when --db is not given, in the folder the tool started in.
inline constexpr std::string_view kDefaultRecordFile = "velmora-production.db";

// "sqlite:PATH", "postgresql://USER@HOST/DB" (or "postgres://..."), or libpq's key=value
// pairs ("host=... dbname=..."). None, with why in `error`, for anything else, for a database
// this build has no client for, and for a connection string that holds a password: a command
// line is seen by every user of the host (ps) and kept in shell histories, so the password
// must come from PGPASSWORD or ~/.pgpass. `error` never repeats the text given, since it may
// hold that password.
[[nodiscard]] std::optional<RecordTarget> ParseRecordTarget(std::string_view text,
                                                            std::string& error);

}  // namespace velmora
