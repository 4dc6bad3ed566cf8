#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_open.h"

namespace velmora {

FileHandle OpenFile(const std::string& utf8_path, const char* mode, std::error_code& error) {
  // File names are bytes here: UTF-8 text is already what the system takes.
  ClearFileError();
  FileHandle file(std::fopen(utf8_path.c_str(), mode));
  if (!file) error = LastFileError();
  return file;
}

namespace {

// Whether `path` is a regular file now, by its name alone: nothing is opened, so a device never
// sees an open (which raises DTR on a serial port and may reset the board behind it).
bool IsRegularFile(const std::string& path, struct stat& info, std::error_code& error) {
  ClearFileError();
  if (::stat(path.c_str(), &info) != 0) {
    error = LastFileError();
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = NotARegularFileError();
    return false;
  }
  return true;
}

// Whether the open descriptor is still the regular file that was looked at: the name may have
// been replaced by a device or a pipe in between.
bool IsSameRegularFile(int fd, const struct stat& looked_at, std::error_code& error) {
  struct stat info {};
  ClearFileError();
  if (::fstat(fd, &info) != 0) {
    error = LastFileError();
    return false;
  }
  if (!S_ISREG(info.st_mode) || info.st_dev != looked_at.st_dev ||
      info.st_ino != looked_at.st_ino) {
    error = NotARegularFileError();
    return false;
  }
  return true;
}

}  // namespace

FileHandle OpenRegularFileForReading(const std::string& utf8_path, std::error_code& error) {
  // 1. Look before opening: a device or a pipe is refused unopened.
  struct stat looked_at {};
  if (!IsRegularFile(utf8_path, looked_at, error)) return {};
  // 2. Open without taking a terminal as ours and without waiting for a pipe's writer, in case
  //    the name changed since; then make sure it is the file that was looked at.
  ClearFileError();
  const int fd = ::open(utf8_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = LastFileError();
    return {};
  }
  if (!IsSameRegularFile(fd, looked_at, error)) {
    ::close(fd);
    return {};
  }
  // 3. Blocking reads from here on, through stdio.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = LastFileError();
    ::close(fd);
    return {};
  }
  FileHandle file(::fdopen(fd, "rb"));
  if (!file) {
    error = LastFileError();
    ::close(fd);
  }
  return file;
}

void ClearFileError() {
  errno = 0;
}

std::error_code LastFileError() {
  return errno != 0 ? std::error_code(errno, std::generic_category())
                    : std::make_error_code(std::errc::io_error);
}

}  // namespace velmora
