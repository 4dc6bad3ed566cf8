#include "production/store/odbc_target.h"

#include <algorithm>

#include "production/store/odbc_connection_string.h"

namespace velmora {
namespace {

constexpr const char* kPasswordRefused =
    "a password on the command line is refused (every user of this host can read it): give it "
    "in PGPASSWORD";

// psqlODBC's keywords for what a connection string may hold of a password. Its pqopt passes
// libpq's own options, among them password and sslpassword.
constexpr std::string_view kPasswordKeywords[] = {"Pwd", "Password"};
constexpr std::string_view kLibpqOptions = "pqopt";

// What the connection string gets where it does not say otherwise. The keepalives find a dead
// peer of a quiet connection (4 s, then probes 2 s apart, 3 of them), tcp_user_timeout one that
// leaves sent data unacknowledged, as for libpq's connections. Protocol's -0 leaves a failed
// statement's transaction failed, as libpq does, until it is rolled back: psqlODBC would
// otherwise put each statement of a transaction in a savepoint of its own (two more exchanges
// a statement) and go on past the failed one, or (-1) roll back and begin anew unasked.
struct Setting {
  std::string_view keyword;
  std::string_view value;
};
constexpr Setting kSettings[] = {
    {"KeepaliveTime", "4"},
    {"KeepaliveInterval", "2"},
    {kLibpqOptions, "keepalives_count=3 tcp_user_timeout=10000"},
    {"Protocol", "7.4-0"},
};

bool HoldsPassword(const OdbcPairs& pairs) {
  for (const std::string_view keyword : kPasswordKeywords)
    if (OdbcValue(pairs, keyword)) return true;
  const std::optional<std::string> options = OdbcValue(pairs, kLibpqOptions);
  return options && options->find("password") != std::string::npos;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A part of the URI with its %XX escapes decoded; none for a broken escape.
std::optional<std::string> Decoded(std::string_view part) {
  std::string text;
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (part[i] != '%') {
      text += part[i];
      continue;
    }
    if (i + 2 >= part.size()) return std::nullopt;
    const int high = HexDigit(part[i + 1]);
    const int low = HexDigit(part[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    text += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return text;
}

// What a URI names, decoded.
struct UriParts {
  std::string user;
  std::string host;
  std::string port;
  std::string database;
  std::string ssl_mode;
  bool password = false;
};

constexpr const char* kUnreadable =
    "the PostgreSQL URI cannot be read (postgresql://USER@HOST:PORT/DB)";

// libpq's lists of hosts and ports: comma-separated.
void AppendListed(std::string& list, std::string_view item) {
  if (!list.empty()) list += ',';
  list += item;
}

// One host[:port], or [address]:port, of the URI's list of hosts.
bool ReadHost(std::string_view host_port, std::string& hosts, std::string& ports) {
  std::string_view host = host_port;
  std::string_view port;
  if (!host_port.empty() && host_port.front() == '[') {
    const std::size_t close = host_port.find(']');
    if (close == std::string_view::npos) return false;
    host = host_port.substr(1, close - 1);
    if (close + 1 < host_port.size()) {
      if (host_port[close + 1] != ':') return false;
      port = host_port.substr(close + 2);
    }
  } else if (const std::size_t colon = host_port.rfind(':'); colon != std::string_view::npos) {
    host = host_port.substr(0, colon);
    port = host_port.substr(colon + 1);
  }
  const std::optional<std::string> name = Decoded(host);
  if (!name || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  AppendListed(hosts, *name);
  if (!port.empty()) AppendListed(ports, port);
  return true;
}

bool ReadAuthority(std::string_view authority, UriParts& parts) {
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view user_info = authority.substr(0, at);
    const std::size_t colon = user_info.find(':');
    parts.password = colon != std::string_view::npos;
    const std::optional<std::string> user = Decoded(user_info.substr(0, colon));
    if (!user) return false;
    parts.user = *user;
    authority.remove_prefix(at + 1);
  }
  while (!authority.empty()) {
    const std::size_t comma = authority.find(',');
    if (!ReadHost(authority.substr(0, comma), parts.host, parts.port)) return false;
    if (comma == std::string_view::npos) break;
    authority.remove_prefix(comma + 1);
  }
  return true;
}

// One key=value of the URI's query; false, with why, for one the driver cannot be given.
bool ReadParameter(std::string_view key, const std::string& value, UriParts& parts,
                   std::string& error) {
  if (key == "password" || key == "sslpassword") {
    parts.password = true;
  } else if (key == "host") {
    parts.host = value;
  } else if (key == "port") {
    parts.port = value;
  } else if (key == "user") {
    parts.user = value;
  } else if (key == "dbname") {
    parts.database = value;
  } else if (key == "sslmode") {
    parts.ssl_mode = value;
  } else {
    error = "the PostgreSQL URI's parameter " + std::string(key) +
            " is not taken through ODBC (host, port, user, dbname and sslmode are)";
    return false;
  }
  return true;
}

bool ReadQuery(std::string_view query, UriParts& parts, std::string& error) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    const std::size_t equals = item.find('=');
    const std::optional<std::string> key = Decoded(item.substr(0, equals));
    const std::optional<std::string> value =
        equals == std::string_view::npos ? std::nullopt : Decoded(item.substr(equals + 1));
    if (!key || !value) {
      error = kUnreadable;
      return false;
    }
    if (!ReadParameter(*key, *value, parts, error)) return false;
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return true;
}

std::optional<UriParts> ReadUri(std::string_view uri, std::string& error) {
  std::string_view rest = uri;
  for (const std::string_view scheme : {"postgresql://", "postgres://"})
    if (rest.substr(0, scheme.size()) == scheme) rest.remove_prefix(scheme.size());
  if (rest.size() == uri.size()) {
    error = kUnreadable;
    return std::nullopt;
  }
  UriParts parts;
  const std::size_t query_at = rest.find('?');
  const std::string_view query =
      query_at == std::string_view::npos ? std::string_view() : rest.substr(query_at + 1);
  rest = rest.substr(0, query_at);
  const std::size_t slash = rest.find('/');
  const std::optional<std::string> database =
      Decoded(slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1));
  if (!database || !ReadAuthority(rest.substr(0, slash), parts)) {
    error = kUnreadable;
    return std::nullopt;
  }
  parts.database = *database;
  if (!ReadQuery(query, parts, error)) return std::nullopt;
  return parts;
}

std::string Shown(const UriParts& parts) {
  std::string shown = "postgresql://";
  if (!parts.user.empty()) shown += parts.user + "@";
  shown += parts.host;
  if (!parts.port.empty()) shown += ":" + parts.port;
  return shown + "/" + parts.database;
}

OdbcPairs DriverPairs(const UriParts& parts) {
  OdbcPairs pairs{{"Driver", std::string(kWindowsPostgresDriver)}};
  const auto add = [&](const char* keyword, const std::string& value) {
    if (!value.empty()) pairs.emplace_back(keyword, value);
  };
  add("Server", parts.host);
  add("Port", parts.port);
  add("Database", parts.database);
  add("Uid", parts.user);
  add("SSLMode", parts.ssl_mode);
  return pairs;
}

// psqlODBC takes a value other than a password as it stands: one that would need braces
// reaches it with them.
bool FitsTheDriver(const UriParts& parts) {
  for (const std::string* value : {&parts.user, &parts.host, &parts.database})
    if (value->find(';') != std::string::npos || (!value->empty() && value->front() == '{'))
      return false;
  return true;
}

}  // namespace

std::optional<OdbcTarget> ReadOdbcTarget(std::string_view connection, std::string& error) {
  const std::optional<OdbcPairs> pairs = ReadOdbcPairs(connection);
  if (!pairs || pairs->empty()) {
    error = "the ODBC connection string cannot be read (odbc:DSN=NAME, or odbc:Driver={...};...)";
    return std::nullopt;
  }
  if (HoldsPassword(*pairs)) {
    error = kPasswordRefused;
    return std::nullopt;
  }
  const std::string text = WriteOdbcPairs(*pairs);
  return OdbcTarget{text, std::string(kOdbcPrefix) + text};
}

std::optional<OdbcTarget> OdbcTargetFromUri(std::string_view uri, std::string& error) {
  const std::optional<UriParts> parts = ReadUri(uri, error);
  if (!parts) return std::nullopt;
  if (parts->password) {
    error = kPasswordRefused;
    return std::nullopt;
  }
  if (!FitsTheDriver(*parts)) {
    error =
        "PostgreSQL's ODBC driver takes no user, host or database name with a ; in it, or "
        "that starts with {";
    return std::nullopt;
  }
  return OdbcTarget{WriteOdbcPairs(DriverPairs(*parts)), Shown(*parts)};
}

std::vector<std::string> OdbcConnectionAttempts(const std::string& connection,
                                                const ReadVariable& environment) {
  OdbcPairs pairs = ReadOdbcPairs(connection).value_or(OdbcPairs{});
  for (const Setting& setting : kSettings)
    if (!OdbcValue(pairs, setting.keyword))
      pairs.emplace_back(std::string(setting.keyword), std::string(setting.value));
  if (std::optional<std::string> password = environment("PGPASSWORD");
      password && !HoldsPassword(pairs))
    pairs.emplace_back("Pwd", std::move(*password));
  std::vector<std::string> attempts{WriteOdbcPairs(pairs)};
  for (auto& [keyword, value] : pairs) {
    if (SameOdbcKeyword(keyword, "Driver") && SameOdbcKeyword(value, kWindowsPostgresDriver)) {
      value = kUnixPostgresDriver;
      attempts.push_back(WriteOdbcPairs(pairs));
    }
  }
  return attempts;
}

}  // namespace velmora
