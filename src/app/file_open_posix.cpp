#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/file_open.h"

namespace velmora {

FileHandle OpenFile(const std::string& utf8_path, const char* mode, std::error_code& error) {
  // File names are bytes here: UTF-8 text is already what the system takes.
  ClearFileError();
  FileHandle file(std::fopen(utf8_path.c_str(), mode));
  if (!file) error = LastFileError();
  return file;
}

FileHandle OpenRegularFileForReading(const std::string& utf8_path, std::error_code& error) {
  // Without O_NONBLOCK the open of a pipe waits for a writer: look at what it is first.
  ClearFileError();
  const int fd = ::open(utf8_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = LastFileError();
    return {};
  }
  struct stat info {};
  const int flags = ::fstat(fd, &info) == 0 ? ::fcntl(fd, F_GETFL) : -1;
  if (flags < 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = flags >= 0 && !S_ISREG(info.st_mode) ? NotARegularFileError() : LastFileError();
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
