/*
 * Turns C++ values into the parameters that statements bind, reads an integer back from a field,
 * and supplies the locking words that only PostgreSQL's statements take. The helpers that may
 * yield NULL start from a default SqlValue and fill it only when there is something to store.
 */
#include "production/store/sql_values.h"

namespace velmora {

std::int64_t Stored(std::uint64_t number) {
  return static_cast<std::int64_t>(number);
}

SqlValue NumberOrNull(const std::optional<std::uint64_t>& number) {
  SqlValue value;
  if (number) value.emplace<std::int64_t>(Stored(*number));
  return value;
}

SqlValue TextOrNull(bool given, const std::string& text) {
  SqlValue value;
  if (given) value.emplace<std::string>(text);
  return value;
}

SqlValue Optional(const std::optional<std::int64_t>& value) {
  SqlValue stored;
  if (value) stored.emplace<std::int64_t>(*value);
  return stored;
}

// A string that is present but empty is still bound as text, not as NULL.
SqlValue Optional(const std::optional<std::string>& value) {
  return TextOrNull(value.has_value(), value.value_or(""));
}

std::optional<std::int64_t> OptionalInteger(const SqlField& field) {
  if (!field) return std::nullopt;
  return IntegerOf(field);
}

// Doubles each single quote inside the text: it's becomes 'it''s'.
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text)
    quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

std::string ForUpdate(const SqlConnection& connection) {
  return connection.Kind() == SqlConnection::Dialect::kPostgres ? " FOR UPDATE" : "";
}

std::string SkipLocked(const SqlConnection& connection) {
  return connection.Kind() == SqlConnection::Dialect::kPostgres ? " FOR UPDATE SKIP LOCKED" : "";
}

}  // namespace velmora
