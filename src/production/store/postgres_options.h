#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// The keywords of a libpq connection string with the values given, in libpq's order.
using PostgresOptions = std::vector<std::pair<std::string, std::string>>;

// libpq's reading of a connection string, a URI or key=value pairs; none when it cannot be
// read. libpq's reason is dropped: it may quote a part of the text, a password among them.
[[nodiscard]] std::optional<PostgresOptions> ReadPostgresOptions(const std::string& conninfo);

// The value given for `keyword`; empty when none is.
[[nodiscard]] std::string OptionValue(const PostgresOptions& options, std::string_view keyword);

// Reads an environment variable; none when it is not set.
using Environment = std::function<const char*(const char*)>;

// The options as libpq's key='value' pairs, with a limit added on every wait of the connection
// that neither the options nor the environment set: the connection's start, and a server that
// dies or a network that is cut while a statement runs (found within about 10 s).
[[nodiscard]] std::string ConnectionStringWithLimits(const PostgresOptions& options,
                                                     const Environment& environment);

}  // namespace velmora
