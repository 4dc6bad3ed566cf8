#include <windows.h>

#include <atomic>

#include "files/file_replace.h"
#include "files/wide_text.h"

namespace velmora {
namespace {

constexpr int kNameTries = 100;

std::error_code LastError() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

// "<target>.new-<pid>-<n>": unique among the processes that may write the same settings at once.
std::wstring StagedName(const std::wstring& target) {
  static std::atomic<unsigned> counter{0};
  return target + L".new-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::to_wstring(counter++);
}

// A new file of our own: never an existing entry.
HANDLE CreateNew(const std::wstring& target, std::wstring& name, std::error_code& error) {
  for (int i = 0; i < kNameTries; ++i) {
    name = StagedName(target);
    HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  error = LastError();
  name.clear();
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes, std::error_code& error) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (::WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0) {
      error = LastError();
      return false;
    }
    if (written == 0) {
      error = std::make_error_code(std::errc::io_error);
      return false;
    }
    bytes = bytes.subspan(written);
  }
  return true;
}

}  // namespace

FileReplacement::~FileReplacement() {
  Discard();
}

bool FileReplacement::Stage(std::span<const std::uint8_t> bytes, std::error_code& error) {
  Discard();
  std::wstring target;
  if (!WideFromUtf8(target_, target, error)) return false;
  std::wstring name;
  HANDLE file = CreateNew(target, name, error);
  if (file == INVALID_HANDLE_VALUE) return false;
  staged_ = Narrow(name);
  // Written whole and on the disk before it may take the target's place.
  bool ok = WriteAll(file, bytes, error);
  if (ok && ::FlushFileBuffers(file) == 0) {
    error = LastError();
    ok = false;
  }
  if (::CloseHandle(file) == 0 && ok) {
    error = LastError();
    ok = false;
  }
  if (!ok) Discard();
  return ok;
}

bool FileReplacement::Commit(std::error_code& error) {
  std::wstring staged, target;
  if (staged_.empty()) {
    error = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  if (!WideFromUtf8(staged_, staged, error) || !WideFromUtf8(target_, target, error)) {
    Discard();
    return false;
  }
  // Write-through: the call returns once the rename is on the disk.
  if (::MoveFileExW(staged.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    error = LastError();
    Discard();
    return false;
  }
  staged_.clear();
  return true;
}

void FileReplacement::Discard() {
  if (staged_.empty()) return;
  std::wstring staged;
  std::error_code ignored;
  // A leftover costs a few bytes; the target is what counts.
  if (WideFromUtf8(staged_, staged, ignored)) (void)::DeleteFileW(staged.c_str());
  staged_.clear();
}

}  // namespace velmora
