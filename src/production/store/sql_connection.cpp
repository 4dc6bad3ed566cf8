/*
 * Supplies SqlConnection's default RunAlone and the helpers that read a single value from rows.
 * SingleValue gives none for a missing row as for NULL, so IntegerOf around it throws in both
 * cases.
 */
#include "production/store/sql_connection.h"

#include <charconv>

namespace velmora {

std::vector<SqlRow> SqlConnection::RunAlone(std::string_view statement,
                                            std::span<const SqlValue> params,
                                            Durability durability) {
  // If Run throws, this object's destructor rolls back before the caller sees the error.
  SqlTransaction transaction(*this, durability);
  std::vector<SqlRow> rows = Run(statement, params);
  transaction.Commit();
  return rows;
}

SqlField SingleValue(const std::vector<SqlRow>& rows) {
  if (rows.empty() || rows.front().empty()) return std::nullopt;
  return rows.front().front();
}

std::int64_t IntegerOf(const SqlField& field) {
  if (!field) throw SqlError("a number was expected, the database gave NULL");
  std::int64_t value = 0;
  const char* end = field->data() + field->size();
  const auto [stop, error] = std::from_chars(field->data(), end, value);
  // The number must fill the field: "12.5" stops at the point, and an empty field or one beyond 64
  // bits sets `error`.
  if (error != std::errc() || stop != end)
    throw SqlError("a number was expected, the database gave '" + *field + "'");
  return value;
}

}  // namespace velmora
