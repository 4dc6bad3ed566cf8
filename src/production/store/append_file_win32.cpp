#include <windows.h>

#include <algorithm>
#include <system_error>

#include "app/wide_text.h"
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
  // Append access alone: every write lands at the end, whoever else appends.
  const HANDLE file = CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = Reason(("cannot open " + utf8_path).c_str(), GetLastError());
    return false;
  }
  handle_.reset(new Handle(file));
  return true;
}

bool AppendFile::WriteDurably(Handle& handle, std::string_view text, std::string& error) {
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 20));
    if (!WriteFile(handle.file, text.data(), chunk, &written, nullptr) || written == 0) {
      error = Reason("cannot write", GetLastError());
      return false;
    }
    text.remove_prefix(written);
  }
  if (!FlushFileBuffers(handle.file)) {
    error = Reason("cannot flush to the disk", GetLastError());
    return false;
  }
  return true;
}

}  // namespace velmora
