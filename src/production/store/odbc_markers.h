#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// A statement of the records, written with PostgreSQL's $1, $2, ..., as an ODBC driver takes
// it: each $n outside quotes and comments becomes a ?, and the ?s are bound in the order they
// appear, so a $n used twice is bound twice and $2 before $1 binds the second value first.
struct MarkedStatement {
  std::string text;
  std::vector<std::size_t> values;  // values[i]: which value (from 0) the (i+1)-th ? takes
};

// None, with why in `error`, for a statement the markers would read wrongly: a ? of its own
// outside quotes and comments (the driver would take it for a parameter), a $0, or a quote or
// comment that does not end. Quotes are '...' (E'...' with backslash escapes), "..." and
// $tag$...$tag$.
[[nodiscard]] std::optional<MarkedStatement> MarkParameters(std::string_view statement,
                                                            std::string& error);

}  // namespace velmora
