#include "production/wine_network_drive.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <random>
#include <vector>

namespace velmora::testing {
namespace {

// Wine's own interface to its mount manager (include/ddk/mountmgr.h in Wine's source): the
// request that defines a drive, and removes it with the type DRIVE_NO_ROOT_DIR.
constexpr DWORD kDefineUnixDrive =
    CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

struct UnixDrive {
  ULONG size;  // of the whole request, with its strings
  ULONG type;  // DRIVE_REMOTE, DRIVE_FIXED, ...; DRIVE_NO_ROOT_DIR removes the drive
  ULONG fs_type;
  DWORD serial;
  ULONGLONG unix_dev;
  WCHAR letter;
  USHORT mount_point_offset;  // of the host's folder, in UTF-8 with its terminating zero
  USHORT device_offset;
  USHORT label_offset;
};

// Wine's kernel32 names a host's path for a Windows one; Windows has no such export.
using UnixFileName = char*(CDECL*)(const wchar_t*);

UnixFileName WineUnixFileName() {
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  if (!kernel32) return nullptr;
  return reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(kernel32, "wine_get_unix_file_name")));
}

// Asks the mount manager to make `letter` a drive of `type` on the host's `unix_folder` (none:
// to remove it); false, with the system's error in `error`, when it refuses.
bool DefineDrive(wchar_t letter, ULONG type, const std::string& unix_folder, DWORD& error) {
  const HANDLE manager =
      CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return false;
  }
  std::vector<char> request(sizeof(UnixDrive) + unix_folder.size() + 1, '\0');
  UnixDrive drive{};
  drive.size = static_cast<ULONG>(request.size());
  drive.type = type;
  drive.letter = letter;
  if (!unix_folder.empty()) {
    drive.mount_point_offset = sizeof(UnixDrive);
    std::memcpy(request.data() + sizeof(UnixDrive), unix_folder.c_str(), unix_folder.size());
  }
  std::memcpy(request.data(), &drive, sizeof drive);
  DWORD returned = 0;
  const bool done =
      DeviceIoControl(manager, kDefineUnixDrive, request.data(), static_cast<DWORD>(request.size()),
                      nullptr, 0, &returned, nullptr);
  error = done ? 0 : GetLastError();
  CloseHandle(manager);
  return done;
}

}  // namespace

std::optional<wchar_t> FreeDriveLetter(wchar_t first, wchar_t last) {
  const DWORD drives = GetLogicalDrives();
  std::vector<wchar_t> free;
  for (wchar_t letter = first; letter <= last; ++letter) {
    if (!(drives & (1u << (letter - L'A')))) free.push_back(letter);
  }
  if (free.empty()) return std::nullopt;
  std::random_device random;
  return free[std::uniform_int_distribution<std::size_t>(0, free.size() - 1)(random)];
}

std::unique_ptr<WineNetworkDrive> WineNetworkDrive::Define(const std::filesystem::path& folder,
                                                           std::string& why_not) {
  const UnixFileName unix_file_name = WineUnixFileName();
  if (!unix_file_name) {
    why_not = "not Wine: a network drive needs a server here";
    return nullptr;
  }
  char* const unix_folder = unix_file_name(folder.c_str());
  if (!unix_folder) {
    why_not = "Wine names no host's folder for " + folder.string();
    return nullptr;
  }
  const std::string host_folder = unix_folder;
  HeapFree(GetProcessHeap(), 0, unix_folder);
  const std::optional<wchar_t> letter = FreeDriveLetter(L'N', L'Y');
  if (!letter) {
    why_not = "every drive letter is taken";
    return nullptr;
  }
  DWORD error = 0;
  if (!DefineDrive(*letter, DRIVE_REMOTE, host_folder, error)) {
    why_not = "Wine's mount manager refused the drive: " + std::to_string(error);
    return nullptr;
  }
  return std::unique_ptr<WineNetworkDrive>(new WineNetworkDrive(*letter));
}

WineNetworkDrive::~WineNetworkDrive() {
  DWORD error = 0;
  if (!DefineDrive(letter_, DRIVE_NO_ROOT_DIR, {}, error))
    ADD_FAILURE() << "Wine's mount manager kept the drive " << Root() << ": " << error;
}

std::string WineNetworkDrive::Root() const {
  return {static_cast<char>(letter_), ':', '\\'};
}

}  // namespace velmora::testing
