#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "production/store/sql_connection.h"

namespace velmora {

// Values as the records' statements bind and read them, and the few words where the two
// databases' statements differ.

// A statement with its parameters.
struct SqlStatement {
  std::string text;
  std::vector<SqlValue> params;
};

// A number as a row holds it (a signed 64-bit integer; ranges end below its largest).
[[nodiscard]] std::int64_t Stored(std::uint64_t number);
// NULL for none.
[[nodiscard]] SqlValue NumberOrNull(const std::optional<std::uint64_t>& number);
[[nodiscard]] SqlValue TextOrNull(bool given, const std::string& text);
[[nodiscard]] SqlValue Optional(const std::optional<std::int64_t>& value);
[[nodiscard]] SqlValue Optional(const std::optional<std::string>& value);
// None for NULL.
[[nodiscard]] std::optional<std::int64_t> OptionalInteger(const SqlField& field);
// `text` as an SQL string literal, for the program's own texts written into a statement.
[[nodiscard]] std::string Quoted(std::string_view text);
// A statement that reads the row it changes locks it until the transaction ends in
// PostgreSQL; SQLite's write transaction already holds the whole file.
[[nodiscard]] std::string ForUpdate(const SqlConnection& connection);
// Of the rows a statement reads, those another transaction has locked are passed over.
[[nodiscard]] std::string SkipLocked(const SqlConnection& connection);

}  // namespace velmora
