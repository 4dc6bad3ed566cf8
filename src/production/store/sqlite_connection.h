#pragma once

#include <SQLiteCpp/Database.h>

#include <string>

#include "production/store/sql_connection.h"

namespace velmora {

// A connection to an SQLite file, shared safely with other processes: the journal is a
// write-ahead log, a commit reaches the disk before it returns (a power cut keeps it), and a
// station that finds the file busy waits for it rather than failing.
class SqliteConnection : public SqlConnection {
 public:
  enum class Mode { kCreate, kReadOnly };

  // Throws SqlError when the file cannot be opened (kReadOnly: also when it does not exist).
  SqliteConnection(const std::string& utf8_path, Mode mode);

  [[nodiscard]] Dialect Kind() const override { return Dialect::kSqlite; }
  std::vector<SqlRow> Run(std::string_view statement,
                          std::initializer_list<SqlValue> params = {}) override;
  void Begin(Durability durability) override;
  void Commit() override;
  void Rollback() noexcept override;

 private:
  SQLite::Database database_;
  Durability synchronous_ = Durability::kFlushed;  // as the connection is set
};

}  // namespace velmora
