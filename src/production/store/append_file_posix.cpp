#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "production/store/append_file.h"

namespace velmora {

// Closed with the file: every append was flushed already.
struct AppendFile::Handle {
  explicit Handle(int descriptor) : fd(descriptor) {}
  ~Handle() { (void)::close(fd); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  const int fd;
};

namespace {

std::string Reason(const char* what, const std::string& path, int error) {
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

// A file just created is on the disk only once its folder's entry is: flushes the folder.
// A folder that cannot be flushed (some file systems refuse) is no reason to refuse the log.
void FlushFolderOf(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  (void)::close(fd);
}

// Holds the file's lock for an append. Without the lock (a file system that has none) the
// append still goes in: CutBack checks the length it cuts.
class AppendLock {
 public:
  explicit AppendLock(int fd) : fd_(fd) {
    int result = 0;
    while ((result = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    locked_ = result == 0;
  }
  ~AppendLock() {
    if (locked_) (void)::flock(fd_, LOCK_UN);
  }
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;

 private:
  const int fd_;
  bool locked_ = false;
};

// All of `text` to the end of the file; `written` counts what went.
bool WriteAll(int fd, std::string_view text, std::size_t& written, std::string& error) {
  while (written < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + written, text.size() - written);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error = std::string("cannot write: ") + std::strerror(wrote < 0 ? errno : EIO);
      return false;
    }
    written += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool Flush(int fd, std::string& error) {
  if (::fsync(fd) == 0) return true;
  error = std::string("cannot flush to the disk: ") + std::strerror(errno);
  return false;
}

// The file back to `length`, when what follows it is this append's `written` bytes alone; what
// stops the cut is added to `error`.
void CutBack(int fd, off_t length, std::size_t written, std::string& error) {
  const std::string kept = "; part of the line may stay in the file: ";
  struct stat now {};
  if (::fstat(fd, &now) != 0) {
    error += kept + "its length cannot be read (" + std::strerror(errno) + ")";
    return;
  }
  if (now.st_size == length) return;  // nothing of it reached the file
  if (now.st_size != length + static_cast<off_t>(written)) {
    error += kept + "another program appended to it meanwhile";
    return;
  }
  if (::ftruncate(fd, length) != 0) {
    error += kept + "it cannot be cut back (" + std::strerror(errno) + ")";
    return;
  }
  if (::fsync(fd) != 0) error += kept + "its cut cannot be flushed (" + std::strerror(errno) + ")";
}

}  // namespace

void AppendFile::HandleCloser::operator()(Handle* handle) const {
  delete handle;
}

bool AppendFile::Open(const std::string& utf8_path, std::string& error) {
  const int fd = ::open(utf8_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = Reason("cannot open", utf8_path, errno);
    return false;
  }
  FlushFolderOf(utf8_path);
  handle_.reset(new Handle(fd));
  return true;
}

// 1. The file locked against other appenders (other stations' processes that append to the
//    same file take the same lock), so that its length changes only by this append.
// 2. Its length before, then all of the text, then the disk.
// 3. On any failure, the file cut back to that length: a half line that a full disk left would
//    have the next line glued to it, and a whole line whose flush failed is a record the
//    caller is told was not kept.
bool AppendFile::WriteDurably(Handle& handle, std::string_view text, std::string& error) {
  const AppendLock lock(handle.fd);
  struct stat before {};
  if (::fstat(handle.fd, &before) != 0) {
    error = std::string("cannot find the file's length: ") + std::strerror(errno);
    return false;
  }
  std::size_t written = 0;
  if (WriteAll(handle.fd, text, written, error) && Flush(handle.fd, error)) return true;
  CutBack(handle.fd, before.st_size, written, error);
  return false;
}

}  // namespace velmora
