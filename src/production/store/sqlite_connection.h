#pragma once

#include <string>

#include "production/store/lock_wait.h"
#include "production/store/sql_connection.h"
#include "production/store/sqlite_statement.h"

namespace velmora {

// A connection to an SQLite file, shared safely with other processes of this host: the journal
// is a write-ahead log, a commit reaches the disk before it returns (a power cut keeps it), and
// a station that finds the file busy waits for it, up to 30 s or a Cancel, rather than failing.
// A file on a network file system is refused: its locks do not hold between hosts.
class SqliteConnection : public SqlConnection {
 public:
  enum class Mode { kCreate, kReadOnly };

  // Throws SqlError when the file cannot be opened (kReadOnly: also when it does not exist) or
  // cannot be used safely (kCreate: on a network file system, or without a write-ahead log).
  SqliteConnection(const std::string& utf8_path, Mode mode);
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  [[nodiscard]] Dialect Kind() const override { return Dialect::kSqlite; }
  std::vector<SqlRow> Run(std::string_view statement, std::span<const SqlValue> params) override;
  using SqlConnection::Run;
  void Begin(Durability durability) override;
  void Commit() override;
  void Rollback() noexcept override;
  void Cancel() noexcept override { lock_wait_.Cancel(); }
  // Whether a statement sleeps now until another connection's write ends.
  [[nodiscard]] bool Waiting() const noexcept { return lock_wait_.Waiting(); }

 private:
  void WaitWhenBusy();
  void SetPragma(const std::string& name, const std::string& value, const std::string& reads);
  void UseWriteAheadLog(const std::string& utf8_path);

  LockWait lock_wait_;  // outlives the handle that calls it
  SqliteDatabase database_;
  Durability synchronous_ = Durability::kFlushed;  // as the connection is set
};

}  // namespace velmora
