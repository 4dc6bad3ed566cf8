// An SQLite file on Windows is refused on a network share or a network drive, before it is
// made; a local folder, a file not made yet and a relative path are local.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "production/store/network_file_system.h"
#include "production/store/sqlite_connection.h"
#include "production/wine_network_drive.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using Mode = SqliteConnection::Mode;

constexpr char kRefusal[] =
    ": an SQLite file keeps one host's records; use PostgreSQL (--db postgresql://...) for "
    "stations on several hosts";

// What SqliteConnection said when asked to make the file at `path`.
std::string Refusal(const std::string& path) {
  try {
    SqliteConnection connection(path, Mode::kCreate);
    return "opened";
  } catch (const SqlError& e) {
    return e.what();
  }
}

TEST(WindowsNetworkPlace, IsToldFromThePath) {
  const testing::TempDir dir;
  const std::string folder = dir.path().string();
  struct Case {
    std::string path;
    std::optional<std::string> place;
  } const cases[] = {
      {folder, std::nullopt},
      {folder + "\\not-yet.db", std::nullopt},
      {folder + "/not-yet.db", std::nullopt},
      {"\\\\?\\" + folder + "\\not-yet.db", std::nullopt},
      {"records.db", std::nullopt},  // in the current folder
      {"line 3\\records.db", std::nullopt},
      {"\\\\server\\share\\records.db", "a network share (\\\\server\\share)"},
      {"//server/share/x.db", "a network share (\\\\server\\share)"},
      {"\\\\?\\UNC\\server\\share\\x.db", "a network share (\\\\server\\share)"},
      {"\\\\?\\unc\\server\\share\\x.db", "a network share (\\\\server\\share)"},
      {"\\\\.\\UNC\\server\\share\\line 3\\x.db", "a network share (\\\\server\\share)"},
      {"\\\\server\\share", "a network share (\\\\server\\share)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NetworkPlaceOf(c.path), c.place) << c.path;
}

TEST(WindowsNetworkPlace, AFileOnAShareIsRefusedBeforeItIsMade) {
  const std::string path = "\\\\server\\share\\records.db";
  EXPECT_EQ(Refusal(path), path + " is on a network share (\\\\server\\share)" + kRefusal);
}

TEST(WindowsNetworkPlace, AFileOnANetworkDriveIsRefusedBeforeItIsMade) {
  const testing::TempDir dir;
  std::string why_not;
  const std::unique_ptr<testing::WineNetworkDrive> drive =
      testing::WineNetworkDrive::Define(dir.path(), why_not);
  if (!drive) GTEST_SKIP() << "no network drive can be made here: " << why_not;
  const std::string root = drive->Root();
  ASSERT_EQ(GetDriveTypeA(root.c_str()), static_cast<UINT>(DRIVE_REMOTE)) << root;
  std::filesystem::create_directory(dir.path() / "line 3");
  for (const std::string& path : {root + "records.db", root + "line 3\\records.db", root})
    EXPECT_EQ(NetworkPlaceOf(path), "a network drive (" + root + ")") << path;

  const std::string path = root + "records.db";
  EXPECT_EQ(Refusal(path), path + " is on a network drive (" + root + ")" + kRefusal);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "records.db"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "records.db-wal"));
}

TEST(WindowsNetworkPlace, ADriveThatIsNotThereIsNamed) {
  // Below the letters a network drive of the case above takes, which may run at the same time.
  const std::optional<wchar_t> letter = testing::FreeDriveLetter(L'D', L'M');
  if (!letter) GTEST_SKIP() << "every drive letter is taken";
  const std::string path = std::string{static_cast<char>(*letter), ':', '\\'} + "records.db";
  EXPECT_EQ(Refusal(path).rfind(path + ": cannot tell which drive holds it (", 0), 0u)
      << Refusal(path);
}

}  // namespace
}  // namespace velmora
