// The JSON Lines record file when the room runs out mid-line: the failure is reported, the file
// is cut back to its last whole line, and once there is room again the next line starts on a
// line of its own. The room runs out for real: a tmpfs of two pages in a mount namespace of the
// test's own (as root), and a file size limit (RLIMIT_FSIZE, for anyone). Each case runs in a
// child process, which the namespace and the limit end with.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "files/utf8_path.h"
#include "production/store/chip_json.h"
#include "production/store/json_lines_store.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Bytes the file may grow to: two pages of a tmpfs, and the size limit alike.
constexpr std::size_t kRoomBytes = 8192;

std::string SystemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// Every line the same length, so that the room's end falls inside a line (checked below).
ChipRecord Chip(std::uint32_t number) {
  ChipRecord chip;
  chip.port = "COM1";
  chip.round = 100 + number;
  chip.result = ChipResult::kPass;
  return chip;
}

std::size_t LineBytes() {
  return ChipJsonLine(JobIdentity{}, Chip(1)).size() + 1;
}

// What the room is, made and grown in the child process.
struct Room {
  const char* name;
  bool needs_root;
  std::string (*make)(const fs::path& folder);  // "" when made, else why not
  std::string (*grow)(const fs::path& folder);
  const char* full_error;  // what the system says when it runs out
};

void PrintTo(const Room& room, std::ostream* out) {
  *out << room.name;
}

// A tmpfs of kRoomBytes over `folder`, seen by this process alone.
std::string MakeSmallFileSystem(const fs::path& folder) {
  if (unshare(CLONE_NEWNS) != 0) return SystemError("cannot make a mount namespace");
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return SystemError("cannot make the mounts private");
  const std::string options = "size=" + std::to_string(kRoomBytes) + ",mode=700";
  if (mount("velmora-full", folder.c_str(), "tmpfs", MS_NOSUID, options.c_str()) != 0)
    return SystemError("cannot mount a small tmpfs");
  return {};
}

std::string GrowSmallFileSystem(const fs::path& folder) {
  if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_NOSUID, "size=1m") != 0)
    return SystemError("cannot grow the tmpfs");
  return {};
}

// Files of this process end at kRoomBytes; the write that would pass it is cut short, the next
// fails with EFBIG (SIGXFSZ ignored, or it would end the process).
std::string LimitFileSize(const fs::path&) {
  if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) return SystemError("cannot ignore SIGXFSZ");
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return SystemError("cannot read RLIMIT_FSIZE");
  limit.rlim_cur = kRoomBytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return SystemError("cannot set RLIMIT_FSIZE");
  return {};
}

std::string LiftFileSizeLimit(const fs::path&) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return SystemError("cannot read RLIMIT_FSIZE");
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return SystemError("cannot lift RLIMIT_FSIZE");
  return {};
}

const Room kRooms[] = {
    {"FullFileSystem", true, MakeSmallFileSystem, GrowSmallFileSystem, "No space left on device"},
    {"FileSizeLimit", false, LimitFileSize, LiftFileSizeLimit, "File too large"},
};

// "" when every line of the file is whole JSON and there are `count` of them.
std::string WholeLines(const fs::path& file, std::size_t count) {
  std::ifstream in(file, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!all.empty() && all.back() != '\n') return "the file ends inside a line";
  std::size_t lines = 0;
  for (std::size_t at = 0; at < all.size(); ++lines) {
    const std::size_t end = all.find('\n', at);
    if (!nlohmann::json::accept(all.substr(at, end - at)))
      return "line " + std::to_string(lines + 1) + " is no JSON: " + all.substr(at, end - at);
    at = end + 1;
  }
  if (lines != count) return std::to_string(lines) + " lines, not " + std::to_string(count);
  return {};
}

// In the child: records chips until the room is full, then grows it and records one more.
// "" when all went as it should, else what did not.
std::string FillThenGrow(const Room& room, const fs::path& folder) {
  if (std::string why = room.make(folder); !why.empty()) return why;
  const fs::path file = folder / "log.jsonl";
  JsonLinesStore store(Utf8FromPath(file));
  std::string error;
  if (!store.BeginJob(JobIdentity{}, error)) return "the job did not begin: " + error;
  std::uint32_t recorded = 0;
  while (store.RecordChip(Chip(recorded), error)) {
    if (++recorded > kRoomBytes) return "the room never ran out";
  }
  if (error.find(room.full_error) == std::string::npos) return "the failure reads: " + error;
  if (error.find("may stay") != std::string::npos) return "the file was not cut: " + error;
  // Cut short, the failed line would have filled the room to its last byte.
  if (recorded != kRoomBytes / LineBytes()) return std::to_string(recorded) + " chips recorded";
  if (fs::file_size(file) != recorded * LineBytes()) return "the file holds part of a line";
  if (std::string why = WholeLines(file, recorded); !why.empty()) return "when full, " + why;
  if (std::string why = room.grow(folder); !why.empty()) return why;
  if (!store.RecordChip(Chip(recorded), error)) return "with room again: " + error;
  if (std::string why = WholeLines(file, recorded + 1); !why.empty()) return "at the end, " + why;
  return {};
}

class RoomRunsOut : public ::testing::TestWithParam<Room> {};

TEST_P(RoomRunsOut, ARecordCutShortLeavesOnlyWholeLines) {
  const Room& room = GetParam();
  ASSERT_NE(kRoomBytes % LineBytes(), 0u) << "the room must end inside a line";
  if (room.needs_root && geteuid() != 0) GTEST_SKIP() << "only root makes a mount namespace";
  testing::TempDir dir;
  const fs::path folder = dir.path() / "room";
  ASSERT_TRUE(fs::create_directory(folder));
  EXPECT_EXIT(
      {
        const std::string why = FillThenGrow(room, folder);
        std::fputs(why.c_str(), stderr);
        _exit(why.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(JsonLinesStore, RoomRunsOut, ::testing::ValuesIn(kRooms),
                         [](const ::testing::TestParamInfo<Room>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace velmora
