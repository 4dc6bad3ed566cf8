#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "files/file_replace.h"

namespace velmora {
namespace {

constexpr int kNameTries = 100;

std::error_code Errno() {
  return {errno, std::generic_category()};
}

// "<target>.new-<pid>-<n>": unique among the processes that may write the same settings at once.
std::string StagedName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return target + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// A new file of our own: never an existing entry, never through a link, never a terminal.
int CreateNew(const std::string& target, std::string& name, std::error_code& error) {
  for (int i = 0; i < kNameTries; ++i) {
    name = StagedName(target);
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  error = Errno();
  name.clear();
  return -1;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes, std::error_code& error) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      error = count < 0 ? Errno() : std::make_error_code(std::errc::io_error);
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
  return true;
}

// The rename itself reaches the disk only with its folder; a file system that cannot flush a
// folder (EINVAL) still has the file renamed, so that is no failure.
void FlushFolderOf(const std::string& target) {
  std::string folder = std::filesystem::path(target).parent_path().string();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The file is renamed already; a folder that cannot be flushed changes nothing.
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

FileReplacement::~FileReplacement() {
  Discard();
}

bool FileReplacement::Stage(std::span<const std::uint8_t> bytes, std::error_code& error) {
  Discard();
  std::string name;
  const int fd = CreateNew(target_, name, error);
  if (fd < 0) return false;
  staged_ = name;
  // Written whole and on the disk before it may take the target's place.
  bool ok = WriteAll(fd, bytes, error);
  if (ok && ::fsync(fd) != 0) {
    error = Errno();
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error = Errno();
    ok = false;
  }
  if (!ok) Discard();
  return ok;
}

bool FileReplacement::Commit(std::error_code& error) {
  if (staged_.empty()) {
    error = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  if (::rename(staged_.c_str(), target_.c_str()) != 0) {
    error = Errno();
    Discard();
    return false;
  }
  staged_.clear();
  FlushFolderOf(target_);
  return true;
}

void FileReplacement::Discard() {
  if (staged_.empty()) return;
  (void)::unlink(staged_.c_str());  // a leftover costs a few bytes; the target is what counts
  staged_.clear();
}

}  // namespace velmora
