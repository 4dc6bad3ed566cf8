#include <fcntl.h>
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

bool AppendFile::WriteDurably(Handle& handle, std::string_view text, std::string& error) {
  while (!text.empty()) {
    const ssize_t written = ::write(handle.fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = std::string("cannot write: ") + std::strerror(written < 0 ? errno : EIO);
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(handle.fd) != 0) {
    error = std::string("cannot flush to the disk: ") + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace velmora
