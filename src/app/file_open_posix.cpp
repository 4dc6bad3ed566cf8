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

void ClearFileError() {
  errno = 0;
}

std::error_code LastFileError() {
  return errno != 0 ? std::error_code(errno, std::generic_category())
                    : std::make_error_code(std::errc::io_error);
}

}  // namespace velmora
