#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "production/store/sqlite_connection.h"

namespace velmora::testing {

// Another station writing to an SQLite records' file: the file's write lock is held from the
// start until Release, so a station that begins a job there waits for it (up to its busy
// time-out), as it would for a slow or stuck writer. Header only: its users link the records'
// library themselves. Throws SqlError when the file cannot be opened or locked.
class HeldRecords {
 public:
  explicit HeldRecords(const std::filesystem::path& file)
      : connection_(file.string(), SqliteConnection::Mode::kCreate) {
    Hold();
  }
  void Hold() { (void)connection_.Run("BEGIN EXCLUSIVE"); }
  void Release() { (void)connection_.Run("ROLLBACK"); }

  // The single value a query gives, as text; "NULL" for none.
  [[nodiscard]] std::string Value(std::string_view query) {
    return SingleValue(connection_.Run(query)).value_or("NULL");
  }
  void Run(std::string_view statement) { (void)connection_.Run(statement); }

 private:
  SqliteConnection connection_;
};

}  // namespace velmora::testing
