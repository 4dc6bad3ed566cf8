#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// --db's forms for records on a PostgreSQL server through ODBC: "odbc:" and a connection string
// of the driver manager (a DSN, or the driver and the server named), and, in a build without
// libpq, libpq's URI postgresql://USER@HOST:PORT/DB read here and handed to PostgreSQL's ODBC
// driver (psqlODBC).
inline constexpr std::string_view kOdbcPrefix = "odbc:";
// psqlODBC's Unicode driver as its installer names it on 64-bit Windows, and as Debian's
// odbc-postgresql registers it with unixODBC (which Wine's odbc32 calls).
inline constexpr std::string_view kWindowsPostgresDriver = "PostgreSQL Unicode(x64)";
inline constexpr std::string_view kUnixPostgresDriver = "PostgreSQL Unicode";

struct OdbcTarget {
  std::string connection;  // the ODBC connection string, without a password
  std::string shown;       // for messages
};

// The text after "odbc:". None, with why in `error`, for text that is not a connection string
// and for one that holds a password (a command line is seen by every user of the host: the
// password comes from PGPASSWORD). `error` never repeats the text given.
[[nodiscard]] std::optional<OdbcTarget> ReadOdbcTarget(std::string_view connection,
                                                       std::string& error);

// postgresql://[USER@][HOST][:PORT][/DB][?host=...&port=...&user=...&dbname=...&sslmode=...]
// (or postgres://) as a connection string for psqlODBC; a HOST that is a folder (%2F...) is a
// Unix socket's, as for libpq. None, with why, for a URI that cannot be read, that holds a
// password, or that asks for what the driver cannot be given.
[[nodiscard]] std::optional<OdbcTarget> OdbcTargetFromUri(std::string_view uri, std::string& error);

// Reads an environment variable, in UTF-8; none when it is not set.
using ReadVariable = std::function<std::optional<std::string>(const char* name)>;

// The connection strings to try in turn for a target's connection: with PGPASSWORD's password
// (never shown), a limit on every wait that the string does not set (a dead server or a cut
// network found within about 10 s), and transactions that fail as libpq's do. PostgreSQL's
// 64-bit Windows driver is tried first by its Windows name, then, where that is not installed,
// by unixODBC's.
[[nodiscard]] std::vector<std::string> OdbcConnectionAttempts(const std::string& connection,
                                                              const ReadVariable& environment);

}  // namespace velmora
