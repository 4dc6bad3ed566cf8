#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/windows_device_path.h"
#include "files/file_open.h"
#include "files/wide_text.h"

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

namespace {

std::error_code LastSystemError() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

// Whether the path is a file on a disk, by its name alone: nothing is opened, so a serial port
// never sees an open (which raises DTR and may reset the board behind it).
bool IsRegularFile(const std::string& utf8_path, const std::wstring& wide_path,
                   std::error_code& error) {
  if (NamesAWindowsDevice(utf8_path)) {
    error = NotARegularFileError();
    return false;
  }
  const DWORD attributes = ::GetFileAttributesW(wide_path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = LastSystemError();
    return false;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    error = NotARegularFileError();
    return false;
  }
  return true;
}

// A stdio stream over the handle, which it then owns; the handle is closed on failure.
FileHandle StreamOf(HANDLE handle, std::error_code& error) {
  ClearFileError();
  const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    error = LastFileError();
    ::CloseHandle(handle);
    return {};
  }
  FileHandle file(::_fdopen(fd, "rb"));
  if (!file) {
    error = LastFileError();
    ::_close(fd);
  }
  return file;
}

}  // namespace

FileHandle OpenRegularFileForReading(const std::string& utf8_path, std::error_code& error) {
  std::wstring wide_path;
  if (!WideFromUtf8(utf8_path, wide_path, error)) return {};
  // 1. Look before opening: a device or a folder is refused unopened.
  if (!IsRegularFile(utf8_path, wide_path, error)) return {};
  // 2. Open, sharing as fopen does, and make sure that what opened is a file on a disk: the
  //    name may have changed since.
  const HANDLE handle =
      ::CreateFileW(wide_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = LastSystemError();
    return {};
  }
  ::SetLastError(NO_ERROR);
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    const DWORD code = ::GetLastError();
    error = code != NO_ERROR ? std::error_code(static_cast<int>(code), std::system_category())
                             : NotARegularFileError();
    ::CloseHandle(handle);
    return {};
  }
  // 3. Reads through stdio from here on.
  return StreamOf(handle, error);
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
