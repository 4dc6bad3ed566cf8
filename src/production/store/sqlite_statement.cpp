/*
 * Opens SQLite databases and runs prepared statements, turning SQLite's result codes into
 * SqliteError. A statement is prepared by its constructor, takes its parameters through Bind, then
 * is stepped; fields are read while Step has just returned true.
 */
#include "production/store/sqlite_statement.h"

#include <climits>
#include <type_traits>
#include <variant>

namespace velmora {

SqliteDatabase OpenSqliteDatabase(const std::string& utf8_path, int flags) {
  sqlite3* handle = nullptr;
  const int result = sqlite3_open_v2(utf8_path.c_str(), &handle, flags, nullptr);
  SqliteDatabase database(handle);  // closed also when the open failed
  if (result != SQLITE_OK) {
    // Without a handle there is no connection to ask for a message, so the code's general text is
    // used.
    throw SqliteError(result, handle ? sqlite3_errmsg(handle) : sqlite3_errstr(result));
  }
  return database;
}

SqliteStatement::SqliteStatement(sqlite3* database, std::string_view text) : database_(database) {
  if (text.size() > static_cast<std::size_t>(INT_MAX))
    throw SqliteError(SQLITE_TOOBIG, "the statement is too long");
  // The length is passed because a string_view need not end in a null character.
  const int result = sqlite3_prepare_v2(database_, text.data(), static_cast<int>(text.size()),
                                        &statement_, nullptr);
  if (result != SQLITE_OK) Fail(result);
}

void SqliteStatement::Bind(int index, const SqlValue& value) {
  const int result = std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // The variant's type picks the bind call at compile time. SQLITE_TRANSIENT makes SQLite
        // copy the text, so the value need not outlive this call.
        if constexpr (std::is_same_v<T, std::monostate>)
          return sqlite3_bind_null(statement_, index);
        else if constexpr (std::is_same_v<T, std::int64_t>)
          return sqlite3_bind_int64(statement_, index, v);
        else if constexpr (std::is_same_v<T, double>)
          return sqlite3_bind_double(statement_, index, v);
        else
          return sqlite3_bind_text64(statement_, index, v.data(), v.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
      },
      value);
  if (result != SQLITE_OK) Fail(result);
}

bool SqliteStatement::Step() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  Fail(result);
}

SqlField SqliteStatement::Field(int column) const {
  // The type is asked first: after a conversion to text it is no longer defined.
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
  // The text first, then its length: asking for the text may convert the value.
  const unsigned char* text = sqlite3_column_text(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  // A null pointer here is an error only when memory ran out; otherwise the field reads as an
  // empty string, distinct from NULL's nullopt.
  if (!text) {
    if (sqlite3_errcode(database_) == SQLITE_NOMEM) Fail(SQLITE_NOMEM);
    return std::string();
  }
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

void SqliteStatement::Fail(int code) const {
  throw SqliteError(code, sqlite3_errmsg(database_));
}

}  // namespace velmora
