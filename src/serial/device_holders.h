#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Who else has a serial device: the one header behind which each platform's lookup sits
// (posix/ and win32/), as for com_device.h.

namespace velmora {

// Another process that holds a device: it has the device open, or a UUCP lock file gives the
// device to it.
struct DeviceHolder {
  std::int64_t pid = 0;
  std::string name;                // the process's own name ("cat"); empty when unknown
  bool only_by_lock_file = false;  // it claims the device but was not seen with it open

  friend bool operator==(const DeviceHolder&, const DeviceHolder&) = default;
};

// The processes other than ours that hold the device at `path` (links followed), in ascending
// process id. A lookup the platform cannot make, and processes we may not inspect, add
// nothing: an empty list does not mean that the device is free.
[[nodiscard]] std::vector<DeviceHolder> FindDeviceHolders(const std::string& path);

// The same for each device of `paths`, in their order, with one look through the system's
// processes for all of them.
[[nodiscard]] std::vector<std::vector<DeviceHolder>> FindHoldersOfEach(
    std::span<const std::string> paths);

// "1234 (cat)", "1234 (cat), 4321 (minicom, by its lock file)".
[[nodiscard]] std::string DescribeHolders(std::span<const DeviceHolder> holders);

}  // namespace velmora
