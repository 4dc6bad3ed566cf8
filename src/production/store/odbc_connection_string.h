#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// The keyword=value pairs of an ODBC connection string, in their order, each value without the
// braces that may enclose it ({...}, with }} for a brace of its own: a value with a ; or a
// space in it).
using OdbcPairs = std::vector<std::pair<std::string, std::string>>;

// None for text that is not such pairs (a pair without =, a brace that does not close).
[[nodiscard]] std::optional<OdbcPairs> ReadOdbcPairs(std::string_view text);

// Whether two keywords are the same: ODBC's keywords (and its drivers' names) have no case.
[[nodiscard]] bool SameOdbcKeyword(std::string_view a, std::string_view b);

// The value given for `keyword`; none when it is not given.
[[nodiscard]] std::optional<std::string> OdbcValue(const OdbcPairs& pairs,
                                                   std::string_view keyword);

// The pairs as a connection string: the driver's name, a password and psqlODBC's libpq options
// in braces, and any other value that holds a ; or starts with a brace or ends in a space.
[[nodiscard]] std::string WriteOdbcPairs(const OdbcPairs& pairs);

}  // namespace velmora
