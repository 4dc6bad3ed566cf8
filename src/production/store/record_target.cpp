#include "production/store/record_target.h"

#include "production/store/postgres_options.h"

namespace velmora {
namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool LooksLikePostgres(std::string_view text) {
  return StartsWith(text, "postgresql://") || StartsWith(text, "postgres://") ||
         text.find('=') != std::string_view::npos;
}

std::string ShownPostgres(const PostgresOptions& options) {
  const auto value = [&](std::string_view key) { return OptionValue(options, key); };
  std::string shown = "postgresql://";
  if (!value("user").empty()) shown += value("user") + "@";
  shown += value("host").empty() ? value("hostaddr") : value("host");
  if (!value("port").empty()) shown += ":" + value("port");
  shown += "/" + value("dbname");
  return shown;
}

}  // namespace

std::optional<RecordTarget> ParseRecordTarget(std::string_view text, std::string& error) {
  if (StartsWith(text, kSqlitePrefix)) {
    const std::string_view path = text.substr(kSqlitePrefix.size());
    if (path.empty()) {
      error = "sqlite: needs a file name (sqlite:PATH)";
      return std::nullopt;
    }
    return RecordTarget{RecordTarget::Kind::kSqlite, std::string(path), std::string(path)};
  }
  if (!LooksLikePostgres(text)) {
    error = "--db takes sqlite:PATH, postgresql://USER@HOST/DB or a libpq connection string";
    return std::nullopt;
  }
  const std::string conninfo(text);
  const std::optional<PostgresOptions> options = ReadPostgresOptions(conninfo);
  if (!options) {
    error =
        "the PostgreSQL connection string cannot be read (postgresql://USER@HOST/DB, or "
        "key=value pairs)";
    return std::nullopt;
  }
  if (!OptionValue(*options, "password").empty()) {
    error =
        "a password on the command line is refused (every user of this host can read it): "
        "give it in PGPASSWORD or ~/.pgpass";
    return std::nullopt;
  }
  return RecordTarget{RecordTarget::Kind::kPostgres, conninfo, ShownPostgres(*options)};
}

}  // namespace velmora
