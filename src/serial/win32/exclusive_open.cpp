/*
 * Opens an existing port with one CreateFileA call; the zero share mode makes other opens fail
 * until the handle is closed.
 */
#include "serial/win32/exclusive_open.h"

namespace velmora::win32 {

UniqueHandle OpenExclusive(const std::string& path, PortError& error) {
  constexpr DWORD kNoSharing = 0;
  constexpr DWORD kSynchronous = 0;  // no FILE_FLAG_OVERLAPPED
  UniqueHandle handle(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kNoSharing, nullptr,
                                    OPEN_EXISTING, kSynchronous, nullptr));
  if (!handle) error = Win32Error("open");
  return handle;
}

}  // namespace velmora::win32
