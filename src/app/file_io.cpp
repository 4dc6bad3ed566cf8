#include "app/file_io.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace velmora {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::error_code LastError() {
  return {errno, std::generic_category()};
}

}  // namespace

FileContents ReadWholeFile(const std::string& path, std::size_t limit) {
  FileContents result;
  errno = 0;
  const FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    result.error = LastError();
    return result;
  }
  // Read in chunks up to the end rather than trusting a size asked beforehand: the file may
  // change under us, and some files do not know their size.
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    if (result.bytes.size() + got > limit) {
      result = FileContents{ReadStatus::kTooLarge, {}, {}};
      return result;
    }
    result.bytes.insert(result.bytes.end(), chunk, chunk + got);
    if (got < sizeof chunk)
      break;
  }
  if (std::ferror(file.get())) {
    const std::error_code error =
        errno != 0 ? LastError() : std::make_error_code(std::errc::io_error);
    return FileContents{ReadStatus::kCannotRead, {}, error};
  }
  result.status = ReadStatus::kOk;
  return result;
}

}  // namespace velmora
