#include "production/store/postgres_options.h"

#include <libpq-fe.h>

#include <algorithm>
#include <memory>

namespace velmora {
namespace {

struct Limit {
  const char* keyword;
  const char* value;
  const char* variable;  // libpq's environment variable for it, if it has one
};

// A dead peer is found by the keepalives when the connection is quiet (4 s, then 3 probes 2 s
// apart) and by tcp_user_timeout when sent data stays unacknowledged; a Unix socket ignores
// both.
constexpr Limit kLimits[] = {
    {"connect_timeout", "5", "PGCONNECT_TIMEOUT"},  // seconds
    {"keepalives", "1", nullptr},
    {"keepalives_idle", "4", nullptr},      // seconds
    {"keepalives_interval", "2", nullptr},  // seconds
    {"keepalives_count", "3", nullptr},
    {"tcp_user_timeout", "10000", nullptr},  // milliseconds
};

bool Given(const PostgresOptions& options, std::string_view keyword) {
  return std::any_of(options.begin(), options.end(),
                     [keyword](const auto& option) { return option.first == keyword; });
}

// libpq's quoting: a value in single quotes, with its quotes and backslashes escaped.
std::string Quoted(const std::string& value) {
  std::string quoted = "'";
  for (const char c : value) {
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

}  // namespace

std::optional<PostgresOptions> ReadPostgresOptions(const std::string& conninfo) {
  char* why = nullptr;
  const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> parsed(
      PQconninfoParse(conninfo.c_str(), &why), &PQconninfoFree);
  if (why) PQfreemem(why);
  if (!parsed) return std::nullopt;
  PostgresOptions options;
  for (const PQconninfoOption* option = parsed.get(); option->keyword; ++option) {
    if (option->val != nullptr) options.emplace_back(option->keyword, option->val);
  }
  return options;
}

std::string OptionValue(const PostgresOptions& options, std::string_view keyword) {
  const auto found = std::find_if(options.begin(), options.end(), [keyword](const auto& option) {
    return option.first == keyword;
  });
  return found == options.end() ? std::string() : found->second;
}

std::string ConnectionStringWithLimits(const PostgresOptions& options,
                                       const Environment& environment) {
  PostgresOptions all = options;
  for (const Limit& limit : kLimits) {
    const bool in_environment = limit.variable != nullptr && environment(limit.variable) != nullptr;
    if (!Given(options, limit.keyword) && !in_environment)
      all.emplace_back(limit.keyword, limit.value);
  }
  std::string text;
  for (const auto& [keyword, value] : all)
    text += (text.empty() ? "" : " ") + keyword + "=" + Quoted(value);
  return text;
}

}  // namespace velmora
