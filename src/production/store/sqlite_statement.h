#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

#include "production/store/sql_connection.h"

namespace velmora {

// SQLite's own result code beside its message, so that a caller can tell a busy file apart.
class SqliteError : public SqlError {
 public:
  SqliteError(int code, const std::string& message) : SqlError(message), code_(code) {}
  // The primary result code (SQLITE_BUSY, SQLITE_CANTOPEN...), without the extended bits.
  [[nodiscard]] int PrimaryCode() const noexcept { return code_ & 0xFF; }

 private:
  int code_;
};

struct SqliteCloser {
  void operator()(sqlite3* database) const noexcept { sqlite3_close_v2(database); }
};
// An open database handle, closed when it goes.
using SqliteDatabase = std::unique_ptr<sqlite3, SqliteCloser>;

// Opens the file at `utf8_path` with SQLite's open flags; throws SqliteError with SQLite's
// message when it cannot.
[[nodiscard]] SqliteDatabase OpenSqliteDatabase(const std::string& utf8_path, int flags);

// One prepared statement of `database`, finalised when it goes. Every failure throws
// SqliteError with the database's message.
class SqliteStatement {
 public:
  // Prepares the first statement of `text`.
  SqliteStatement(sqlite3* database, std::string_view text);
  ~SqliteStatement() { sqlite3_finalize(statement_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Binds the parameter numbered `index` (from 1).
  void Bind(int index, const SqlValue& value);
  // Runs to the next row: true while there is one, false once the statement is done.
  bool Step();
  [[nodiscard]] int Columns() const { return sqlite3_column_count(statement_); }
  // The current row's field as text; none for NULL.
  [[nodiscard]] SqlField Field(int column) const;

 private:
  [[noreturn]] void Fail(int code) const;

  sqlite3* database_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace velmora
