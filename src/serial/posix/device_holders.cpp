#include "serial/device_holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "serial/posix/tty_drivers.h"
#include "serial/posix/uucp_lock.h"

namespace velmora {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

// The device as the kernel names it in /proc/PID/fd, and its device number.
struct Device {
  std::string canonical;
  dev_t rdev = 0;
};

// The device at `path` when it is a terminal: /dev/null or a disk that a port name was pinned to
// by mistake is open in every process, and holds no port. A system whose terminal table cannot
// be read gets the benefit of the doubt.
std::optional<Device> TerminalDevice(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return std::nullopt;
  if (!posix::IsTerminalDevice(major(info.st_rdev), minor(info.st_rdev)).value_or(true))
    return std::nullopt;
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::canonical(path, error);
  return Device{error ? path : canonical.string(), info.st_rdev};
}

std::optional<pid_t> ProcessId(const char* entry) {
  const std::string_view text(entry);
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc() || end != text.data() + text.size() || pid <= 0) return std::nullopt;
  return pid;
}

// Whether descriptor `entry` of the fd folder `fds` is the device: by the path it shows, or,
// for a device under another name (another mount of /dev), by its device number.
bool IsDevice(int fds, const char* entry, const Device& device) {
  char target[4096];
  const ssize_t length = ::readlinkat(fds, entry, target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return false;
  const std::string_view shown(target, static_cast<std::size_t>(length));
  if (shown == device.canonical) return true;
  if (!shown.starts_with("/dev/")) return false;  // sockets, pipes, files
  struct stat info {};
  return ::fstatat(fds, entry, &info, 0) == 0 && S_ISCHR(info.st_mode) &&
         info.st_rdev == device.rdev;
}

// Whether process `pid` has the device open; a process that ended or that we may not inspect
// has not, as far as we can tell.
bool HasOpen(pid_t pid, const Device& device) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  const UniqueDir fds(::opendir(folder.c_str()));
  if (!fds) return false;
  while (const dirent* entry = ::readdir(fds.get())) {
    if (entry->d_name[0] == '.') continue;
    if (IsDevice(::dirfd(fds.get()), entry->d_name, device)) return true;
  }
  return false;
}

// The process's own name, as ps shows it; empty when it is gone or hidden.
std::string ProcessName(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!comm || !std::getline(comm, name)) return {};
  return name;
}

std::vector<DeviceHolder> ProcessesWithOpen(const Device& device) {
  std::vector<DeviceHolder> holders;
  const UniqueDir proc(::opendir("/proc"));
  if (!proc) return holders;  // no /proc mounted: nobody to name
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(proc.get())) {
    const std::optional<pid_t> pid = ProcessId(entry->d_name);
    if (!pid || *pid == self || !HasOpen(*pid, device)) continue;
    holders.push_back({*pid, ProcessName(*pid), false});
  }
  return holders;
}

}  // namespace

std::vector<DeviceHolder> FindDeviceHolders(const std::string& path) {
  const std::optional<Device> device = TerminalDevice(path);
  if (!device) return {};
  std::vector<DeviceHolder> holders = ProcessesWithOpen(*device);
  // A terminal program that locked the port may have it closed for a moment; it still holds it.
  if (const std::optional<pid_t> locker = posix::UucpLockHolder(path, posix::kUucpLockFolders)) {
    const bool seen = std::any_of(holders.begin(), holders.end(),
                                  [&](const DeviceHolder& h) { return h.pid == *locker; });
    if (!seen) holders.push_back({*locker, ProcessName(*locker), true});
  }
  std::sort(holders.begin(), holders.end(),
            [](const DeviceHolder& a, const DeviceHolder& b) { return a.pid < b.pid; });
  return holders;
}

}  // namespace velmora
