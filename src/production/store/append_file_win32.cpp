#include <windows.h>

#include <algorithm>
#include <system_error>

#include "files/wide_text.h"
#include "production/store/append_file.h"

namespace velmora {

// Closed with the file: every append was flushed already.
struct AppendFile::Handle {
  explicit Handle(HANDLE opened) : file(opened) {}
  ~Handle() { CloseHandle(file); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  const HANDLE file;
};

namespace {

std::string Reason(const char* what, DWORD error) {
  return std::string(what) + ": " + std::system_category().message(static_cast<int>(error));
}

bool WriteAll(HANDLE file, std::string_view text, std::string& error) {
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 20));
    if (!WriteFile(file, text.data(), chunk, &written, nullptr) || written == 0) {
      error = Reason("cannot write", GetLastError());
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

bool Flush(HANDLE file, std::string& error) {
  if (FlushFileBuffers(file)) return true;
  error = Reason("cannot flush to the disk", GetLastError());
  return false;
}

// The file back to `length`; what stops the cut is added to `error`.
void CutBack(HANDLE file, LARGE_INTEGER length, std::string& error) {
  const std::string kept = "; part of the line may stay in the file: ";
  if (!SetFilePointerEx(file, length, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    error += kept + Reason("it cannot be cut back", GetLastError());
    return;
  }
  if (!FlushFileBuffers(file)) error += kept + Reason("its cut cannot be flushed", GetLastError());
}

}  // namespace

void AppendFile::HandleCloser::operator()(Handle* handle) const {
  delete handle;
}

bool AppendFile::Open(const std::string& utf8_path, std::string& error) {
  std::wstring wide;
  std::error_code conversion;
  if (!WideFromUtf8(utf8_path, wide, conversion)) {
    error = "cannot open " + utf8_path + ": " + conversion.message();
    return false;
  }
  // Write access, not append access alone: a failed append is cut off again (SetEndOfFile
  // needs it). Nobody else may write while the file is open, so the end this process finds
  // before each append stays the end.
  const HANDLE file = CreateFileW(wide.c_str(), FILE_WRITE_DATA | FILE_APPEND_DATA, FILE_SHARE_READ,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = Reason(("cannot open " + utf8_path).c_str(), GetLastError());
    return false;
  }
  handle_.reset(new Handle(file));
  return true;
}

// 1. The file's length, with the place to write moved there.
// 2. All of the text, then the disk.
// 3. On any failure, the file cut back to that length: a half line that a full disk left would
//    have the next line glued to it, and a whole line whose flush failed is a record the
//    caller is told was not kept.
bool AppendFile::WriteDurably(Handle& handle, std::string_view text, std::string& error) {
  LARGE_INTEGER length{};
  if (!SetFilePointerEx(handle.file, LARGE_INTEGER{}, &length, FILE_END)) {
    error = Reason("cannot find the file's end", GetLastError());
    return false;
  }
  if (WriteAll(handle.file, text, error) && Flush(handle.file, error)) return true;
  CutBack(handle.file, length, error);
  return false;
}

}  // namespace velmora
