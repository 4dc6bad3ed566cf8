// An SQLite file is used only where it is safe: with a write-ahead log and commits that reach
// the disk, and on a local file system (network_file_system_posix_test.cpp,
// windows_network_place_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "production/store/sqlite_connection.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using Mode = SqliteConnection::Mode;

SqlField Pragma(SqlConnection& connection, const std::string& name) {
  return SingleValue(connection.Run("PRAGMA " + name));
}

TEST(SqliteFile, IsOpenedWithAWriteAheadLogAndCommitsThatReachTheDisk) {
  const testing::TempDir dir;
  SqliteConnection connection((dir.path() / "records.db").string(), Mode::kCreate);
  EXPECT_EQ(Pragma(connection, "journal_mode"), "wal");
  EXPECT_EQ(Pragma(connection, "synchronous"), "2") << "FULL";
  EXPECT_EQ(Pragma(connection, "foreign_keys"), "1");
  // A lazy transaction flushes nothing; the next flushed one flushes both.
  connection.Begin(SqlConnection::Durability::kLazy);
  EXPECT_EQ(Pragma(connection, "synchronous"), "1") << "NORMAL";
  connection.Commit();
  connection.Begin(SqlConnection::Durability::kFlushed);
  EXPECT_EQ(Pragma(connection, "synchronous"), "2");
  connection.Commit();
}

TEST(SqliteFile, ADatabaseWithoutAWriteAheadLogIsRefused) {
  // SQLite keeps a database in memory in the journal mode "memory", as it keeps a file on a
  // file system without shared memory in its old one.
  try {
    SqliteConnection connection(":memory:", Mode::kCreate);
    ADD_FAILURE() << "opened";
  } catch (const SqlError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot hold a write-ahead log"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace velmora
