#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "app/file_open.h"
#include "app/wide_text.h"

namespace velmora {

FileHandle OpenFile(const std::string& utf8_path, const char* mode, std::error_code& error) {
  std::wstring wide_path, wide_mode;
  if (!WideFromUtf8(utf8_path, wide_path, error) || !WideFromUtf8(mode, wide_mode, error)) {
    return {};
  }
  ClearFileError();
  FileHandle file(::_wfopen(wide_path.c_str(), wide_mode.c_str()));
  if (!file) error = LastFileError();
  return file;
}

FileHandle OpenRegularFileForReading(const std::string& utf8_path, std::error_code& error) {
  FileHandle file = OpenFile(utf8_path, "rb", error);
  if (!file) return file;
  struct _stat64 info {};
  if (::_fstat64(::_fileno(file.get()), &info) != 0) {
    error = LastFileError();
    return {};
  }
  if ((info.st_mode & _S_IFMT) != _S_IFREG) {
    error = NotARegularFileError();
    return {};
  }
  return file;
}

void ClearFileError() {
  errno = 0;
  _doserrno = 0;
}

std::error_code LastFileError() {
  // The C library keeps the system's own code beside errno: it tells a file held open by
  // another program (a sharing violation) from one that may not be read.
  if (_doserrno != 0) return {static_cast<int>(_doserrno), std::system_category()};
  if (errno != 0) return {errno, std::generic_category()};
  return std::make_error_code(std::errc::io_error);
}

}  // namespace velmora
