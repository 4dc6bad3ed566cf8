#pragma once

#include <windows.h>

#include <utility>

#include "serial/win32/win32_error.h"

namespace velmora::win32 {

// Owns one handle from CreateFile and closes it when it goes. Close() is the checked way; the
// destructor is for paths on which a failure has already been reported.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  ~UniqueHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) (void)::CloseHandle(handle_);  // nobody to tell
  }
  UniqueHandle(UniqueHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      UniqueHandle old(std::exchange(handle_, std::exchange(other.handle_, INVALID_HANDLE_VALUE)));
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  [[nodiscard]] HANDLE get() const { return handle_; }
  [[nodiscard]] explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }

  // Closes the handle; it is gone afterwards even when this gives false.
  [[nodiscard]] bool Close(PortError& error) {
    const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    if (::CloseHandle(handle) != 0) return true;
    error = Win32Error("CloseHandle");
    return false;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace velmora::win32
