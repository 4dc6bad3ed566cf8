#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

namespace velmora {

// What file_io needs from the platform: opening a file by its UTF-8 path (Windows: through the
// wide-character call, so that any file name opens), and the system's reason when a stdio call
// on it fails. One implementation per platform.

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens `utf8_path` with a stdio mode ("rb", "wb", "w"); empty, with the reason in `error`, on
// failure.
[[nodiscard]] FileHandle OpenFile(const std::string& utf8_path, const char* mode,
                                  std::error_code& error);

// Opens `utf8_path` for reading ("rb") when it is a regular file. A device, a pipe or a folder
// is refused with NotARegularFileError() before anything opens it: opening a serial port raises
// DTR and may reset the board behind it, /dev/zero has no end, and a pipe waits for a writer
// that may never come. A name that turns into something else between the look and the open is
// refused too.
[[nodiscard]] FileHandle OpenRegularFileForReading(const std::string& utf8_path,
                                                   std::error_code& error);

// The reason OpenRegularFileForReading gives for a device, a pipe or a folder.
[[nodiscard]] std::error_code NotARegularFileError();

// Forgets the reason of earlier failures; called before a stdio call whose failure
// LastFileError() is to explain.
void ClearFileError();

// The reason the last stdio call failed; io_error when the system left none.
[[nodiscard]] std::error_code LastFileError();

}  // namespace velmora
