/*
 * Checks how the last port and part are kept between runs as two small files in a settings folder:
 * ComPort.LOG holds the port name as text, GUI.LOG the part index as one byte. Each test works on
 * the fixture's temporary folder, runs the start-up reads or a save, then compares the settings,
 * the bytes on disk and the error boxes collected by the fake view. Later tests drive the staged
 * replacement directly, since a save must leave either the old contents or the new ones. Those
 * that need fork, pipes or links are built for non-Windows systems.
 */
#include "app/settings_files.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "files/file_replace.h"
#include "files/utf8_path.h"
#include "support/fake_view.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::FakeView;
using testing::ReadFileBytes;
using testing::TempDir;

// The terminating zero of a literal is not part of the view, so a comparison with this also proves
// that no zero byte was written after the text.
std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

class SettingsFilesTest : public ::testing::Test {
 protected:
  SettingsFilesTest() { settings_.SettingsFolder = dir_.path(); }

  // Start-up's two reads, in their order.
  bool StartUp() {
    // The result is the port read's alone. The order shows in the error boxes: a folder that
    // cannot be written names ComPort.LOG first.
    const bool port_read = LoadPortSetting(settings_, view_);
    LoadPartSetting(settings_, view_);
    return port_read;
  }

  TempDir dir_;
  FakeView view_;
  Settings settings_;
};

TEST_F(SettingsFilesTest, FirstStartCreatesBothFilesWithDefaults) {
  // False although both files now exist: there was no port file to read, and creating one does not
  // count as reading it.
  EXPECT_FALSE(StartUp());
  EXPECT_EQ(ReadFileBytes(dir_.path() / "ComPort.LOG"), Bytes("\\\\.\\COM1"));
  EXPECT_EQ(ReadFileBytes(dir_.path() / "GUI.LOG"), std::vector<std::uint8_t>{0x02});
  // The two defaults differ in effect: COM1 goes into the file but the port setting stays empty,
  // while the part index takes the 2 that was written.
  EXPECT_TRUE(settings_.SavedPortName.Empty());
  EXPECT_EQ(settings_.SavedPartIndex, 2);
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(SettingsFilesTest, ReadsWhatIsStored) {
  struct Case {
    const char* name;
    std::string port_file;
    std::vector<std::uint8_t> part_file;
    std::string saved_port;
    std::uint8_t saved_part;
  };
  // An empty file counts as read and gives index 0, not the default 2. Of several part bytes the
  // first is used, so {0x15, 0x07} gives 21. A port text is cut to 15 characters: the 19 of
  // "0123456789abcdefXYZ" end at "e". Nothing is trimmed or range-checked here, so a line end and
  // index 255 come through as stored.
  const Case cases[] = {
      {"Com12", "\\\\.\\COM12", {0x0A}, "\\\\.\\COM12", 10},
      {"EmptyFiles", "", {}, "", 0},
      {"LineEndKept", "\\\\.\\COM3\r\n", {0x15, 0x07}, "\\\\.\\COM3\r\n", 21},
      {"PartOutOfRange", "x", {0xFF}, "x", 255},
      {"LongPortFileCut", "0123456789abcdefXYZ", {0}, "0123456789abcde", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that a value left by the case before cannot pass for one that was
    // read.
    settings_ = Settings{dir_.path(), {}, 0};
    dir_.Write("ComPort.LOG", c.port_file);
    dir_.Write("GUI.LOG", c.part_file);
    EXPECT_TRUE(StartUp());
    EXPECT_EQ(settings_.SavedPortName.Text(), c.saved_port);
    // Index 15 stays zero even for the cut name, which fills indexes 0 to 14, so the bytes always
    // end as a C string.
    EXPECT_EQ(settings_.SavedPortName.bytes[15], '\0');
    EXPECT_EQ(settings_.SavedPartIndex, c.saved_part);
    // Reading never rewrites them.
    EXPECT_EQ(ReadFileBytes(dir_.path() / "ComPort.LOG"), Bytes(c.port_file));
    EXPECT_EQ(ReadFileBytes(dir_.path() / "GUI.LOG"), c.part_file);
  }
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(SettingsFilesTest, SavesWriteExactBytes) {
  SavePartSetting(settings_, 21, view_);
  EXPECT_EQ(ReadFileBytes(dir_.path() / "GUI.LOG"), std::vector<std::uint8_t>{21});
  SavePortSetting(settings_, MakeComPortName(256), view_);
  EXPECT_EQ(ReadFileBytes(dir_.path() / "ComPort.LOG"), Bytes("\\\\.\\COM256"));
  // A shorter name after a longer one: written over the old bytes without cutting the file, COM1
  // over COM256 would read back as COM156.
  SavePortSetting(settings_, MakeComPortName(1), view_);
  EXPECT_EQ(ReadFileBytes(dir_.path() / "ComPort.LOG"), Bytes("\\\\.\\COM1"));
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(SettingsFilesTest, FolderThatCannotBeWritten) {
  // A folder that is not there stands for one that cannot be written (root ignores modes).
  settings_.SettingsFolder = dir_.path() / "gone";
  EXPECT_FALSE(StartUp());
  EXPECT_EQ(view_.boxes, (std::vector<std::string>{"ERROR: 'ComPort.LOG' cannot be created !",
                                                   "ERROR: 'GUI.LOG' cannot be created !"}));
  EXPECT_TRUE(settings_.SavedPortName.Empty());
  // With no file created the index is 0, not the 2 of a successful first start.
  EXPECT_EQ(settings_.SavedPartIndex, 0);

  view_.boxes.clear();
  SavePartSetting(settings_, 3, view_);
  SavePortSetting(settings_, MakeComPortName(2), view_);
  // The wording differs by file: a failed port save says "saved", while a failed part save uses
  // the same "created" text as start-up.
  EXPECT_EQ(view_.boxes, (std::vector<std::string>{"ERROR: 'GUI.LOG' cannot be created !",
                                                   "ERROR: 'ComPort.LOG' cannot be saved !"}));
}

TEST_F(SettingsFilesTest, FolderNameMayHoldAnyCharacters) {
  // "Einstellungen ü ✓ 代码", as UTF-8 bytes.
  const std::filesystem::path folder =
      dir_.path() / PathFromUtf8("Einstellungen \xC3\xBC \xE2\x9C\x93 \xE4\xBB\xA3\xE7\xA0\x81");
  std::filesystem::create_directory(folder);
  settings_.SettingsFolder = folder;
  EXPECT_FALSE(StartUp());
  EXPECT_TRUE(view_.boxes.empty());
  SavePortSetting(settings_, MakeComPortName(7), view_);
  EXPECT_EQ(ReadFileBytes(folder / "ComPort.LOG"), Bytes("\\\\.\\COM7"));
  // Fresh settings, so the port and part checked below must come from the files: the port from the
  // save, the part from the default the first start wrote.
  settings_ = Settings{folder, {}, 0};
  EXPECT_TRUE(StartUp());
  EXPECT_EQ(settings_.SavedPortName, MakeComPortName(7));
  EXPECT_EQ(settings_.SavedPartIndex, 2);
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(SettingsFilesTest, SettingsFolderIsTheWorkingFolderAtCapture) {
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  settings_.SettingsFolder = CaptureSettingsFolder();
  // The working folder belongs to the whole process, so it is put back before any check. The save
  // below then proves that the captured folder still holds after the working folder has changed.
  std::filesystem::current_path(before);
  // Compared in canonical form, because the temporary folder's path may run through a link that
  // the working folder's path has resolved.
  EXPECT_EQ(std::filesystem::canonical(settings_.SettingsFolder),
            std::filesystem::canonical(dir_.path()));
  SavePartSetting(settings_, 4, view_);
  EXPECT_EQ(ReadFileBytes(dir_.path() / "GUI.LOG"), std::vector<std::uint8_t>{4});
}

TEST_F(SettingsFilesTest, AReplacementTakesTheFilesPlaceOnlyWhenCommitted) {
  // Until the rename, the file keeps its old contents and the new ones wait beside it; an
  // uncommitted replacement leaves nothing behind.
  const std::filesystem::path file = dir_.Write("GUI.LOG", std::vector<std::uint8_t>{7});
  std::error_code error;
  {
    // The inner scope ends without a commit, so the destructor has run before the folder's entries
    // are counted.
    FileReplacement replacement(Utf8FromPath(file));
    ASSERT_TRUE(replacement.Stage(std::vector<std::uint8_t>{9}, error)) << error.message();
    EXPECT_EQ(ReadFileBytes(file), std::vector<std::uint8_t>{7});
    EXPECT_EQ(ReadFileBytes(PathFromUtf8(replacement.StagedPath())), std::vector<std::uint8_t>{9});
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
  FileReplacement replacement(Utf8FromPath(file));
  ASSERT_TRUE(replacement.Stage(std::vector<std::uint8_t>{9}, error));
  ASSERT_TRUE(replacement.Commit(error)) << error.message();
  EXPECT_EQ(ReadFileBytes(file), std::vector<std::uint8_t>{9});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(SettingsFilesTest, AFolderInTheFilesPlaceIsAFileThatCannotBeWritten) {
  std::filesystem::create_directory(dir_.path() / "GUI.LOG");
  SavePartSetting(settings_, 3, view_);
  EXPECT_EQ(view_.boxes, std::vector<std::string>{"ERROR: 'GUI.LOG' cannot be created !"});
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "GUI.LOG"));
  // The one entry is the GUI.LOG folder itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1)
      << "no staged file left behind";
}

#ifndef _WIN32
TEST_F(SettingsFilesTest, ACrashWhileSavingLeavesTheOldContents) {
  // A process that dies after writing the new contents and before the rename: the file keeps
  // its old byte, so the next start selects the part of before, not the first one.
  const std::filesystem::path file = dir_.Write("GUI.LOG", std::vector<std::uint8_t>{7});
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports through its exit status: a failed ASSERT here would merely return from the
  // test and let a second copy of the test program run on.
  if (child == 0) {
    FileReplacement replacement(Utf8FromPath(file));
    std::error_code error;
    const bool staged = replacement.Stage(std::vector<std::uint8_t>{9}, error);
    ::_exit(staged ? 0 : 1);  // no destructor, no rename: as a crash leaves it
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code has a meaning only after a normal exit, so WIFEXITED is asked first.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFileBytes(file), std::vector<std::uint8_t>{7});
  settings_ = Settings{dir_.path(), {}, 0};
  LoadPartSetting(settings_, view_);
  EXPECT_EQ(settings_.SavedPartIndex, 7);
}

TEST_F(SettingsFilesTest, APipeOrALinkInTheFilesPlaceIsReplacedNotUsed) {
  // A pipe would hang start-up in its open; start-up reads no pipe and puts a file of its own
  // in its place.
  ASSERT_EQ(::mkfifo((dir_.path() / "ComPort.LOG").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir_.path() / "GUI.LOG").c_str(), 0600), 0);
  EXPECT_FALSE(StartUp());
  EXPECT_TRUE(view_.boxes.empty());
  for (const char* name : {"ComPort.LOG", "GUI.LOG"}) {
    SCOPED_TRACE(name);
    // symlink_status looks at the entry itself, where status would follow a link and report its
    // target.
    EXPECT_TRUE(
        std::filesystem::is_regular_file(std::filesystem::symlink_status(dir_.path() / name)));
  }
  EXPECT_EQ(ReadFileBytes(dir_.path() / "ComPort.LOG"), Bytes("\\\\.\\COM1"));
  EXPECT_EQ(ReadFileBytes(dir_.path() / "GUI.LOG"), std::vector<std::uint8_t>{0x02});

  // A link would carry a save to wherever it points: the save replaces the link instead.
  const std::filesystem::path elsewhere = dir_.Write("elsewhere", std::string("keep"));
  // The regular file from the start-up above has to go first, as create_symlink fails on a name
  // that exists.
  std::filesystem::remove(dir_.path() / "GUI.LOG");
  std::filesystem::create_symlink(elsewhere, dir_.path() / "GUI.LOG");
  SavePartSetting(settings_, 5, view_);
  EXPECT_TRUE(view_.boxes.empty());
  EXPECT_TRUE(
      std::filesystem::is_regular_file(std::filesystem::symlink_status(dir_.path() / "GUI.LOG")));
  EXPECT_EQ(ReadFileBytes(dir_.path() / "GUI.LOG"), std::vector<std::uint8_t>{5});
  EXPECT_EQ(ReadFileBytes(elsewhere), Bytes("keep"));
}
#endif

}  // namespace
}  // namespace velmora
