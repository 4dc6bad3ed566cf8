// A network file system is refused before an SQLite file is made on it: told from statfs(2)'s
// type number (POSIX), with the folder's when the file is not made yet.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "production/empty_fuse_folder.h"
#include "production/store/network_file_system.h"
#include "production/store/sqlite_connection.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using Mode = SqliteConnection::Mode;

TEST(SqliteFile, AFolderThatCannotBeReadIsNamed) {
  const testing::TempDir dir;
  const std::string path = (dir.path() / "missing" / "records.db").string();
  try {
    SqliteConnection connection(path, Mode::kCreate);
    ADD_FAILURE() << "opened";
  } catch (const SqlError& e) {
    EXPECT_NE(std::string(e.what()).find(path + ": cannot tell which file system holds it (No "
                                                "such file or directory)"),
              std::string::npos)
        << e.what();
  }
}

TEST(NetworkFileSystem, IsToldFromItsTypeNumber) {
  struct Case {
    std::uint32_t type;
    std::optional<std::string_view> name;
  } const cases[] = {
      {0x6969, "nfs"},
      {0x517B, "smb"},
      {0xFF534D42, "cifs"},
      {0xFE534D42, "smb2"},
      {0x65735546, "fuse"},
      {0x01021997, "9p"},
      {0x5346414F, "afs"},
      {0x6B414653, "afs"},
      {0x00C36400, "ceph"},
      {0x73757245, "coda"},
      {0x564C, "ncp"},
      {0x01161970, "gfs2"},
      {0x7461636F, "ocfs2"},
      {0x0BD00BD0, "lustre"},
      {0x47504653, "gpfs"},
      {0x19830326, "beegfs"},
      {0x786F4256, "vboxsf"},
      // Local ones.
      {0xEF53, std::nullopt},      // ext2, ext3, ext4
      {0x58465342, std::nullopt},  // xfs
      {0x9123683E, std::nullopt},  // btrfs
      {0x01021994, std::nullopt},  // tmpfs
      {0x794C7630, std::nullopt},  // overlayfs
      {0x2FC12FC1, std::nullopt},  // zfs
      {0x65735543, std::nullopt},  // fusectl, not FUSE
      {0x4D44, std::nullopt},      // FAT
  };
  for (const Case& c : cases)
    EXPECT_EQ(NetworkFileSystemName(c.type), c.name) << std::hex << c.type;
}

TEST(NetworkFileSystem, ATemporaryFolderIsLocalAndAFileNotYetMadeIsItsFolders) {
  const testing::TempDir dir;
  std::uint32_t folder = 0;
  std::uint32_t file = 0;
  int error = 0;
  ASSERT_TRUE(FileSystemType(dir.path().string(), folder, error)) << error;
  ASSERT_TRUE(FileSystemType((dir.path() / "not-yet.db").string(), file, error)) << error;
  EXPECT_EQ(file, folder);
  EXPECT_EQ(NetworkFileSystemName(folder), std::nullopt) << std::hex << folder;
}

TEST(NetworkFileSystem, AFileOnFuseIsRefusedBeforeItIsMade) {
  const testing::TempDir dir;
  std::string why_not;
  const std::optional<testing::InFuseFolder> result = testing::RunInEmptyFuseFolder(
      dir.path(),
      [](const std::filesystem::path& folder) -> std::string {
        try {
          SqliteConnection connection((folder / "records.db").string(), Mode::kCreate);
          return "opened";
        } catch (const SqlError& e) {
          return e.what();
        }
      },
      why_not);
  if (!result) GTEST_SKIP() << "no FUSE file system can be mounted here: " << why_not;
  const std::string path = (dir.path() / "records.db").string();
  EXPECT_EQ(result->said, path +
                              " is on a network file system (fuse): an SQLite file keeps one "
                              "host's records; use PostgreSQL (--db postgresql://...) for "
                              "stations on several hosts");
  EXPECT_FALSE(result->made_something);
}

}  // namespace
}  // namespace velmora
