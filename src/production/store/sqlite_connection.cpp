#include "production/store/sqlite_connection.h"

#include <SQLiteCpp/Statement.h>

namespace velmora {
namespace {

// How long a station waits for another's write to end before it calls the file busy: far
// longer than any one chip's statements take.
constexpr int kBusyTimeoutMs = 30000;

int OpenFlags(SqliteConnection::Mode mode) {
  return mode == SqliteConnection::Mode::kCreate ? SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE
                                                 : SQLite::OPEN_READONLY;
}

// SQLite numbers parameters ?1, ?2...; the statements are written with $1, $2...
std::string SqliteParameters(std::string_view statement) {
  std::string text(statement);
  for (char& c : text)
    if (c == '$') c = '?';
  return text;
}

SQLite::Database Open(const std::string& path, SqliteConnection::Mode mode) {
  try {
    return SQLite::Database(path, OpenFlags(mode), kBusyTimeoutMs);
  } catch (const SQLite::Exception& e) {
    throw SqlError(e.what());
  }
}

void Bind(SQLite::Statement& statement, int index, const SqlValue& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          statement.bind(index);
        else
          statement.bind(index, v);
      },
      value);
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& utf8_path, Mode mode)
    : database_(Open(utf8_path, mode)) {
  if (mode == Mode::kReadOnly) return;
  Run("PRAGMA journal_mode=WAL");
  Run("PRAGMA synchronous=FULL");
  Run("PRAGMA foreign_keys=ON");
}

std::vector<SqlRow> SqliteConnection::Run(std::string_view statement,
                                          std::initializer_list<SqlValue> params) {
  try {
    SQLite::Statement query(database_, SqliteParameters(statement));
    int index = 1;
    for (const SqlValue& value : params)
      Bind(query, index++, value);
    std::vector<SqlRow> rows;
    while (query.executeStep()) {
      SqlRow& row = rows.emplace_back();
      for (int column = 0; column < query.getColumnCount(); ++column) {
        const SQLite::Column field = query.getColumn(column);
        row.push_back(field.isNull() ? SqlField() : SqlField(field.getString()));
      }
    }
    return rows;
  } catch (const SQLite::Exception& e) {
    throw SqlError(e.what());
  }
}

void SqliteConnection::Begin(Durability durability) {
  // In write-ahead mode, NORMAL writes the commit to the log without flushing it; the next FULL
  // commit flushes the log with it.
  if (durability != synchronous_) {
    Run(durability == Durability::kLazy ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
    synchronous_ = durability;
  }
  Run("BEGIN IMMEDIATE");
}

void SqliteConnection::Commit() {
  Run("COMMIT");
}

void SqliteConnection::Rollback() noexcept {
  try {
    Run("ROLLBACK");
  } catch (const SqlError&) {
    // No transaction was open (it failed to begin): nothing to undo.
  }
}

}  // namespace velmora
