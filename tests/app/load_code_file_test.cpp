/*
 * Loads real files from a temporary folder and compares what reaches the image, the view and the
 * view's log of events. A test shares one image and one view across its loads, so a good file can
 * go first and a bad one after it; a snapshot taken between the two then shows what the failure
 * left alone. A refused file brings up an error box, while one that cannot be read stays silent
 * unless the load goes through LoadCodeFileOrReport. The tests with pipes, devices and watched
 * opens are built only outside Windows.
 */
#include "isp/load_code_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <memory>
#include <numeric>

#include "files/file_open.h"
#include "files/utf8_path.h"
#include "support/fake_view.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::FakeView;
using testing::TempDir;

// The values wrap with the byte: Counting(300) runs from 1 to 255, then 0, then 1 to 44.
// Neighbouring bytes differ, so a copy shifted by one would show.
std::vector<std::uint8_t> Counting(std::size_t n, std::uint8_t first = 1) {
  std::vector<std::uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

class LoadCodeFileTest : public ::testing::Test {
 protected:
  // Chooses a file as Load File does and loads it.
  LoadResult Load(const std::filesystem::path& path) {
    // LoadCodeFile takes both the path and the kind from the image, so both are set for each file;
    // a kind left from the last load would treat a binary as HEX text.
    image_->CodeFilePath = Utf8FromPath(path);
    image_->CodeFileIsHex = IsHexFileName(image_->CodeFilePath);
    return LoadCodeFile(*image_, view_);
  }
  LoadResult LoadBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    return Load(dir_.Write(name, bytes));
  }
  LoadResult LoadText(const std::string& name, const std::string& text) {
    return Load(dir_.Write(name, text));
  }

  // What a load must leave alone when it fails.
  struct Shown {
    std::uint32_t size, checksum, last;
    std::string file_name, code_size, checksum_text;
    std::vector<std::uint8_t> view_bytes;
    bool operator==(const Shown&) const = default;
  };
  // The code buffer is not part of this, because a refused HEX file zeroes it while all these
  // values stay. Tests that expect the buffer untouched compare it on their own.
  Shown Snapshot() const {
    return {image_->CodeSize, image_->CodeChecksum, image_->CodeLastAddress, view_.file_name,
            view_.code_size,  view_.checksum,       view_.view_bytes};
  }

  TempDir dir_;
  FakeView view_;
  std::unique_ptr<CodeImage> image_ = std::make_unique<CodeImage>();
};

TEST_F(LoadCodeFileTest, RawBinaryFillsImageViewAndFields) {
  const std::vector<std::uint8_t> bytes = Counting(300);
  const LoadResult result = LoadBytes("code.bin", bytes);
  ASSERT_TRUE(result.Loaded());
  EXPECT_EQ(image_->CodeSize, 300u);
  // The start value 0u makes the sum 32 bits wide; in a byte it would wrap. Here 1 to 255 give
  // 32640 and 1 to 44 give 990, together 33630 or 0x835E.
  const std::uint32_t sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
  EXPECT_EQ(image_->CodeChecksum, sum);
  EXPECT_EQ(image_->CodeLastAddress, 299u);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image_->CodeBuffer.begin()));
  EXPECT_EQ(view_.view_bytes, bytes);
  EXPECT_EQ(view_.file_name, image_->CodeFilePath);
  EXPECT_EQ(view_.code_size, "300 Bytes");
  EXPECT_EQ(view_.checksum, FormatChecksum(sum));
  EXPECT_TRUE(view_.boxes.empty());
  // The view gets the bytes before the fields change.
  const std::vector<std::string> order = {"bytes: 300", "field: " + image_->CodeFilePath,
                                          "field: 300 Bytes", "field: " + FormatChecksum(sum)};
  // Comparing the whole log also shows that a good load sends no box, progress or status event.
  EXPECT_EQ(view_.events, order);
}

TEST_F(LoadCodeFileTest, SmallImages) {
  struct Case {
    const char* name;
    std::string content;
    std::uint32_t size, checksum, last;
    const char* size_text;
    const char* checksum_text;
  };
  // The last address is the size less one, so size 0 wraps to 0xFFFFFFFF. The size counts from
  // address 0: two bytes at 0x8000 make 0x8002, or 32770, and the gap before them adds nothing to
  // the checksum. An end record alone still gives one byte. In text.ihx the 12 characters
  // themselves are summed, to 593 or 0x0251.
  const Case cases[] = {
      {"empty.bin", "", 0, 0, 0xFFFFFFFF, "0 Bytes", "0x0000"},
      {"one.bin", "\xC3", 1, 0xC3, 0, "1 Bytes", "0x00C3"},
      {"eof.hex", ":00000001FF\n", 1, 0, 0, "1 Bytes", "0x0000"},
      {"high.HEX", ":0280000011229B\n:00000001FF\n", 0x8002, 0x33, 0x8001, "32770 Bytes", "0x0033"},
      {"lower.hex", ":02000000abcd00\n:00000001FF\n", 2, 0x178, 1, "2 Bytes", "0x0178"},
      {"text.ihx", ":00000001FF\n", 12, 593, 11, "12 Bytes", "0x0251"},  // .ihx is raw binary
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One image serves all rows, so lower.hex after high.HEX also shows the size coming down
    // again, from 32770 to 2.
    ASSERT_TRUE(LoadText(c.name, c.content).Loaded());
    EXPECT_EQ(image_->CodeSize, c.size);
    EXPECT_EQ(image_->CodeChecksum, c.checksum);
    EXPECT_EQ(image_->CodeLastAddress, c.last);
    EXPECT_EQ(view_.code_size, c.size_text);
    EXPECT_EQ(view_.checksum, c.checksum_text);
    EXPECT_EQ(view_.view_bytes.size(), c.size);
  }
}

// The first name is split into two literals because a hex escape takes in every hex digit that
// follows: unsplit, the f of "fung" would become part of \xBC.
TEST_F(LoadCodeFileTest, FileNamesMayHoldAnyCharacters) {
  // UTF-8, written as bytes: Latin with umlaut, Greek, CJK, and a character beyond 16 bits
  // (a surrogate pair in the Windows file name).
  const char* const names[] = {
      "pr\xC3\xBC"
      "fung.bin",
      "\xCE\xBA\xCF\x8E\xCE\xB4.bin", "\xE4\xBB\xA3\xE7\xA0\x81.hex", "\xF0\x9F\x94\xA7.bin"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::filesystem::path file = dir_.path() / PathFromUtf8(name);
    // Both forms carry the single byte 0x55, so one checksum fits every name. The record's check
    // byte AA brings 01 + 55 + AA to 0x100, whose low byte is zero.
    const std::string content = IsHexFileName(name) ? ":0100000055AA\n:00000001FF\n" : "\x55";
    TempDir::WriteTo(file, {content.begin(), content.end()});
    ASSERT_TRUE(Load(file).Loaded());
    EXPECT_EQ(image_->CodeChecksum, 0x55u);
    EXPECT_EQ(view_.file_name, Utf8FromPath(file));
    EXPECT_TRUE(view_.file_name.ends_with(name));
    EXPECT_TRUE(view_.boxes.empty());
  }
}

TEST_F(LoadCodeFileTest, ChecksumFieldShowsLow16Bits) {
  ASSERT_TRUE(LoadBytes("ff.bin", std::vector<std::uint8_t>(1000, 0xFF)).Loaded());
  // 1000 times 255 is 255000, or 0x3E418. The image keeps the full sum; the field drops the 3.
  EXPECT_EQ(image_->CodeChecksum, 255000u);
  EXPECT_EQ(view_.checksum, "0xE418");
}

// Counting(200) puts 11 at index 10, just past the short file's end. A binary load overwrites only
// its own length, so whoever reads the buffer must stop at CodeSize.
TEST_F(LoadCodeFileTest, ShorterBinaryLeavesTailBeyondSize) {
  ASSERT_TRUE(LoadBytes("long.bin", Counting(200)).Loaded());
  ASSERT_TRUE(LoadBytes("short.bin", std::vector<std::uint8_t>(10, 0xEE)).Loaded());
  EXPECT_EQ(image_->CodeSize, 10u);
  EXPECT_EQ(image_->CodeBuffer[9], 0xEE);
  EXPECT_EQ(image_->CodeBuffer[10], 11);  // from the longer file, read by nobody
  EXPECT_EQ(view_.view_bytes.size(), 10u);
}

TEST_F(LoadCodeFileTest, RefusedHexZeroesBufferButKeepsShownValues) {
  // The last text is a sound record, 01 + 11 + EE being 0x100, but no end record follows it. The
  // third has a sound end record, but after an empty line.
  for (const char* text : {"", "garbage", "\n:00000001FF\n", ":0100000011EE\n"}) {
    SCOPED_TRACE(text);
    // Loaded anew in each round, because the refusal before it left the buffer zeroed and the
    // check for zeros would then prove nothing.
    ASSERT_TRUE(LoadBytes("good.bin", Counting(50)).Loaded());
    const Shown before = Snapshot();
    view_.boxes.clear();
    const LoadResult result = LoadText("bad.hex", text);
    EXPECT_EQ(result.outcome, LoadOutcome::kRefused);
    EXPECT_EQ(view_.boxes, std::vector<std::string>{"ERROR: *** Error: Hex_to_Bin failed !"});
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(std::all_of(image_->CodeBuffer.begin(), image_->CodeBuffer.end(),
                            [](std::uint8_t b) { return b == 0; }));
  }
}

TEST_F(LoadCodeFileTest, ErrorBoxResetsProgressAndStatus) {
  view_.SetStatus("busy");
  view_.events.clear();
  ASSERT_FALSE(LoadText("bad.hex", "x").Loaded());
  const std::vector<std::string> order = {"box ERROR: *** Error: Hex_to_Bin failed !", "pos: 0",
                                          "status: Ready..."};
  EXPECT_EQ(view_.events, order);
}

TEST_F(LoadCodeFileTest, UnreadableFileChangesNothingAndShowsNothing) {
  ASSERT_TRUE(LoadBytes("good.bin", Counting(50)).Loaded());
  const Shown before = Snapshot();
  const CodeBytes buffer_before = image_->CodeBuffer;
  // The length of the log covers every kind of event, so a field or status change would show as
  // well as a box.
  const std::size_t events_before = view_.events.size();

  const LoadResult missing = Load(dir_.path() / "missing.bin");
  EXPECT_EQ(missing.outcome, LoadOutcome::kNotRead);
  EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);

  std::filesystem::create_directory(dir_.path() / "folder.hex");
  const LoadResult folder = Load(dir_.path() / "folder.hex");
  EXPECT_EQ(folder.outcome, LoadOutcome::kNotRead);
  EXPECT_TRUE(folder.error);

  EXPECT_EQ(view_.events.size(), events_before);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(image_->CodeBuffer, buffer_before);
}

// Exactly kCodeBufferSize bytes still fit and one more is refused. Unlike refused HEX text, a
// refused binary leaves the buffer as it was.
TEST_F(LoadCodeFileTest, BinaryLargerThanBufferIsRefusedWhole) {
  ASSERT_TRUE(LoadBytes("full.bin", std::vector<std::uint8_t>(kCodeBufferSize, 0xA5)).Loaded());
  EXPECT_EQ(image_->CodeSize, kCodeBufferSize);
  EXPECT_EQ(image_->CodeLastAddress, kCodeBufferSize - 1);

  // Gives the buffer and the fields values that differ from the big file's, so even a partial copy
  // of it would show.
  ASSERT_TRUE(LoadBytes("small.bin", Counting(4)).Loaded());
  const Shown before = Snapshot();
  const CodeBytes buffer_before = image_->CodeBuffer;
  const LoadResult result = LoadBytes("big.bin", std::vector<std::uint8_t>(kCodeBufferSize + 1, 1));
  EXPECT_EQ(result.outcome, LoadOutcome::kRefused);
  EXPECT_EQ(view_.boxes, std::vector<std::string>{"ERROR: Code file is too large !"});
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(image_->CodeBuffer, buffer_before);
}

TEST_F(LoadCodeFileTest, HexTextBeyondItsLimitIsRefusedUnread) {
  ASSERT_TRUE(LoadBytes("small.bin", Counting(4)).Loaded());
  const Shown before = Snapshot();
  // One byte over 4 MiB: no real image needs that much text (a full one stays under 2 MiB).
  std::string text = ":00000001FF\r\n";
  // The text starts with a valid end record and goes on in blanks, so length alone decides:
  // 4194305 bytes are refused and 4194304 load.
  text.resize(4 * 1024 * 1024 + 1, ' ');
  const LoadResult result = LoadText("huge.hex", text);
  EXPECT_EQ(result.outcome, LoadOutcome::kRefused);
  EXPECT_EQ(view_.boxes, std::vector<std::string>{"ERROR: Code file is too large !"});
  EXPECT_EQ(Snapshot(), before);
  // Just under the limit the text is read and converted.
  text.resize(4 * 1024 * 1024, ' ');
  EXPECT_TRUE(LoadText("large.hex", text).Loaded());
}

#ifndef _WIN32
// Files that are no files: a pipe would make the read wait for a writer forever, /dev/zero
// never ends. Each is refused before a byte is read, as a file that cannot be opened.
TEST_F(LoadCodeFileTest, DevicesPipesAndFoldersAreNotRead) {
  ASSERT_TRUE(LoadBytes("good.bin", Counting(50)).Loaded());
  const Shown before = Snapshot();
  const std::filesystem::path fifo = dir_.path() / "pipe.hex";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir_.path() / "folder.bin");
  for (const std::filesystem::path& path :
       {fifo, std::filesystem::path("/dev/zero"), dir_.path() / "folder.bin"}) {
    SCOPED_TRACE(path.string());
    // Set by hand because Load would take the kind from the name, and /dev/zero and folder.bin
    // would then count as binary. Here all three are tried as HEX text.
    image_->CodeFilePath = path.string();
    image_->CodeFileIsHex = true;
    const LoadResult result = LoadCodeFile(*image_, view_);
    EXPECT_EQ(result.outcome, LoadOutcome::kNotRead);
    EXPECT_EQ(result.error, NotARegularFileError());
    EXPECT_TRUE(view_.boxes.empty());
    EXPECT_EQ(Snapshot(), before);
    // An Update run says so, and why.
    EXPECT_FALSE(LoadCodeFileOrReport(*image_, view_));
    EXPECT_EQ(view_.boxes, std::vector<std::string>{"ERROR: Code file cannot be opened !"});
    // The box names no file. The path and the reason come in a separate event, the last in the
    // log.
    EXPECT_EQ(view_.events.back(),
              "detail: " + path.string() + ": " + NotARegularFileError().message());
    view_.boxes.clear();
  }
}

// Whether anything opened a path while this watched it: the system records each open as it
// happens, so the answer needs no waiting.
class OpenWatch {
 public:
  // The watch must exist before the load it observes. IN_OPEN reports opens only, so looking up a
  // file's type by its path leaves no trace, and IN_NONBLOCK lets a read of an empty queue fail at
  // once instead of waiting.
  explicit OpenWatch(const std::filesystem::path& path)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(::inotify_add_watch(fd_, path.c_str(), IN_OPEN), 0) << path;
  }
  ~OpenWatch() { ::close(fd_); }
  // The object owns the descriptor, and a copy would close it a second time.
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  // Reading takes the events off the queue, so a second call would answer only for opens since the
  // first.
  [[nodiscard]] bool SawAnOpen() const {
    alignas(inotify_event) char events[4096];
    return ::read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_;
};

// A serial port picked as the code file is never opened: an open raises DTR, which resets a
// board wired to it. A pipe without a writer is refused without an open either.
TEST_F(LoadCodeFileTest, DevicesAndPipesAreRefusedUnopened) {
  // The master stays open to the end of the test, since the terminal's path lasts only as long as
  // it does. O_NOCTTY keeps the terminal from becoming the controlling one of the test's process.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  // Until it is unlocked the terminal cannot be opened, and a failed open would leave no event for
  // the watch to see.
  ASSERT_EQ(::unlockpt(master), 0);
  // ptsname returns a buffer that its next call may overwrite; the path takes a copy at once.
  const std::filesystem::path terminal = ::ptsname(master);
  const std::filesystem::path fifo = dir_.path() / "pipe.bin";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path link = dir_.path() / "port.hex";
  std::filesystem::create_symlink(terminal, link);
  struct Case {
    const char* name;
    std::filesystem::path chosen, watched;
  };
  const Case cases[] = {
      {"a terminal", terminal, terminal},
      {"a link to a terminal", link, terminal},
      {"a pipe", fifo, fifo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new watch for each case, so no event carries over. For the link it is the terminal that is
    // watched, as an open through a link opens its target.
    const OpenWatch watch(c.watched);
    const LoadResult result = Load(c.chosen);
    EXPECT_EQ(result.outcome, LoadOutcome::kNotRead);
    EXPECT_EQ(result.error, NotARegularFileError());
    EXPECT_FALSE(watch.SawAnOpen());
  }
  ::close(master);
}
#endif

}  // namespace
}  // namespace velmora
