#include "production/store/sqlite_connection.h"

#include "production/store/network_file_system.h"

namespace velmora {
namespace {

// How long a station waits for another's write to end before it calls the file busy: far
// longer than any one chip's statements take.
constexpr std::chrono::milliseconds kBusyBudget{30000};

int OpenFlags(SqliteConnection::Mode mode) {
  return mode == SqliteConnection::Mode::kCreate ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                 : SQLITE_OPEN_READONLY;
}

// SQLite numbers parameters ?1, ?2...; the statements are written with $1, $2...
std::string SqliteParameters(std::string_view statement) {
  std::string text(statement);
  for (char& c : text)
    if (c == '$') c = '?';
  return text;
}

// Before the file is made: a network file system lets two hosts write one file at once.
void RefuseNetworkFileSystem(const std::string& path) {
  if (const std::optional<std::string> place = NetworkPlaceOf(path))
    throw SqlError(path + " is on " + *place +
                   ": an SQLite file keeps one host's records; use PostgreSQL "
                   "(--db postgresql://...) for stations on several hosts");
}

SqliteDatabase Open(const std::string& path, SqliteConnection::Mode mode) {
  if (mode == SqliteConnection::Mode::kCreate) RefuseNetworkFileSystem(path);
  return OpenSqliteDatabase(path, OpenFlags(mode));
}

// SQLite's busy handler: another try for the lock after a pause, unless the wait is over.
int PauseForLock(void* wait, int tries) {
  return static_cast<LockWait*>(wait)->Pause(tries) ? 1 : 0;
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& utf8_path, Mode mode)
    : lock_wait_(kBusyBudget), database_(Open(utf8_path, mode)) {
  WaitWhenBusy();
  if (mode == Mode::kReadOnly) return;
  UseWriteAheadLog(utf8_path);
  SetPragma("synchronous", "FULL", "2");
  SetPragma("foreign_keys", "ON", "1");
}

void SqliteConnection::WaitWhenBusy() {
  // In place of a busy timeout (which sleeps in SQLite, beyond the reach of a cancel).
  const int result = sqlite3_busy_handler(database_.get(), &PauseForLock, &lock_wait_);
  if (result != SQLITE_OK)
    throw SqlError(std::string("cannot wait for a busy file: ") + sqlite3_errstr(result));
}

void SqliteConnection::SetPragma(const std::string& name, const std::string& value,
                                 const std::string& reads) {
  Run("PRAGMA " + name + "=" + value);
  const SqlField now = SingleValue(Run("PRAGMA " + name));
  if (now != reads)
    throw SqlError("SQLite keeps " + name + " at " + now.value_or("nothing") + " when set to " +
                   value);
}

void SqliteConnection::UseWriteAheadLog(const std::string& utf8_path) {
  // SQLite answers with the mode it took: a file system without shared memory for the log's
  // index (or a database in memory) keeps another, and two stations would no longer read
  // while one writes.
  const SqlField mode = SingleValue(Run("PRAGMA journal_mode=WAL"));
  if (mode != "wal")
    throw SqlError(utf8_path + ": the file system cannot hold a write-ahead log (SQLite kept " +
                   "the journal mode " + mode.value_or("nothing") +
                   "); keep the records on a local disk");
}

std::vector<SqlRow> SqliteConnection::Run(std::string_view statement,
                                          std::span<const SqlValue> params) {
  try {
    SqliteStatement query(database_.get(), SqliteParameters(statement));
    int index = 1;
    for (const SqlValue& value : params)
      query.Bind(index++, value);
    std::vector<SqlRow> rows;
    while (query.Step()) {
      SqlRow& row = rows.emplace_back();
      for (int column = 0; column < query.Columns(); ++column)
        row.push_back(query.Field(column));
    }
    return rows;
  } catch (const SqliteError& e) {
    if (lock_wait_.Cancelled() && e.PrimaryCode() == SQLITE_BUSY)
      throw SqlError(std::string("the wait for another station's write was stopped (") + e.what() +
                     ")");
    throw;
  }
}

void SqliteConnection::Begin(Durability durability) {
  // In write-ahead mode, NORMAL writes the commit to the log without flushing it; the next FULL
  // commit flushes the log with it.
  if (durability != synchronous_) {
    if (durability == Durability::kLazy)
      SetPragma("synchronous", "NORMAL", "1");
    else
      SetPragma("synchronous", "FULL", "2");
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
