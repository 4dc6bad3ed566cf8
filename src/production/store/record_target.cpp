#include "production/store/record_target.h"

#include <libpq-fe.h>

#include <map>
#include <memory>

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

// libpq's reading of a connection string: its keywords with the values given.
std::optional<std::map<std::string, std::string>> ConnectionOptions(const std::string& conninfo,
                                                                    std::string& error) {
  char* why = nullptr;
  const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
      PQconninfoParse(conninfo.c_str(), &why), &PQconninfoFree);
  if (why) PQfreemem(why);  // its reason may quote a part of the text, a password among them
  if (!options) {
    error =
        "the PostgreSQL connection string cannot be read (postgresql://USER@HOST/DB, or "
        "key=value pairs)";
    return std::nullopt;
  }
  std::map<std::string, std::string> given;
  for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
    if (option->val != nullptr && *option->val != '\0') given[option->keyword] = option->val;
  }
  return given;
}

std::string ShownPostgres(const std::map<std::string, std::string>& options) {
  const auto value = [&](const std::string& key) {
    const auto found = options.find(key);
    return found == options.end() ? std::string() : found->second;
  };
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
  const std::optional<std::map<std::string, std::string>> options =
      ConnectionOptions(conninfo, error);
  if (!options) return std::nullopt;
  if (options->contains("password")) {
    error =
        "a password on the command line is refused (every user of this host can read it): "
        "give it in PGPASSWORD or ~/.pgpass";
    return std::nullopt;
  }
  return RecordTarget{RecordTarget::Kind::kPostgres, conninfo, ShownPostgres(*options)};
}

}  // namespace velmora
