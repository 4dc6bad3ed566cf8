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
#include <span>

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
// by mistake is open in every process, and holds no port. A system whose terminal table
// (`tty_drivers`) cannot be read gets the benefit of the doubt.
std::optional<Device> TerminalDevice(const std::string& path,
                                     const std::optional<std::string>& tty_drivers) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return std::nullopt;
  if (tty_drivers &&
      !posix::TtyDriversInclude(*tty_drivers, major(info.st_rdev), minor(info.st_rdev))) {
    return std::nullopt;
  }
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

// What descriptor `entry` of the fd folder `fds` refers to, read once however many devices it
// is compared with.
class OpenedFile {
 public:
  OpenedFile(int fds, const char* entry) : fds_(fds), entry_(entry) {
    char target[4096];
    const ssize_t length = ::readlinkat(fds, entry, target, sizeof target);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof target)
      shown_.assign(target, static_cast<std::size_t>(length));
  }

  // By the path it shows, or, for a device under another name (another mount of /dev), by its
  // device number.
  [[nodiscard]] bool Is(const Device& device) {
    if (shown_.empty()) return false;
    if (shown_ == device.canonical) return true;
    if (!shown_.starts_with("/dev/")) return false;  // sockets, pipes, files
    if (!rdev_) {
      struct stat info {};
      const bool device_file = ::fstatat(fds_, entry_, &info, 0) == 0 && S_ISCHR(info.st_mode);
      rdev_ = device_file ? std::optional<dev_t>(info.st_rdev) : std::nullopt;
      if (!device_file) shown_.clear();  // nothing more to compare
    }
    return rdev_ && *rdev_ == device.rdev;
  }

 private:
  int fds_;
  const char* entry_;
  std::string shown_;
  std::optional<dev_t> rdev_;
};

// Which of `devices` process `pid` has open, by their indexes; a process that ended or that
// we may not inspect has none open, as far as we can tell.
std::vector<bool> OpenedBy(pid_t pid, std::span<const std::optional<Device>> devices) {
  std::vector<bool> opened(devices.size(), false);
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  const UniqueDir fds(::opendir(folder.c_str()));
  if (!fds) return opened;
  while (const dirent* entry = ::readdir(fds.get())) {
    if (entry->d_name[0] == '.') continue;
    OpenedFile file(::dirfd(fds.get()), entry->d_name);
    for (std::size_t i = 0; i < devices.size(); ++i)
      if (devices[i] && !opened[i] && file.Is(*devices[i])) opened[i] = true;
  }
  return opened;
}

// The process's own name, as ps shows it; empty when it is gone or hidden.
std::string ProcessName(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!comm || !std::getline(comm, name)) return {};
  return name;
}

// For each of `devices`, the processes other than ours that have it open: one pass over /proc.
std::vector<std::vector<DeviceHolder>> ProcessesWithOpen(
    std::span<const std::optional<Device>> devices) {
  std::vector<std::vector<DeviceHolder>> holders(devices.size());
  const auto any = [](const std::optional<Device>& device) { return device.has_value(); };
  if (std::none_of(devices.begin(), devices.end(), any)) return holders;
  const UniqueDir proc(::opendir("/proc"));
  if (!proc) return holders;  // no /proc mounted: nobody to name
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(proc.get())) {
    const std::optional<pid_t> pid = ProcessId(entry->d_name);
    if (!pid || *pid == self) continue;
    const std::vector<bool> opened = OpenedBy(*pid, devices);
    if (std::find(opened.begin(), opened.end(), true) == opened.end()) continue;
    const std::string name = ProcessName(*pid);
    for (std::size_t i = 0; i < devices.size(); ++i)
      if (opened[i]) holders[i].push_back({*pid, name, false});
  }
  return holders;
}

// A terminal program that locked the port may have it closed for a moment; it still holds it.
void AddLockHolder(const std::string& path, std::vector<DeviceHolder>& holders) {
  const std::optional<pid_t> locker = posix::UucpLockHolder(path, posix::kUucpLockFolders);
  if (!locker) return;
  const bool seen = std::any_of(holders.begin(), holders.end(),
                                [&](const DeviceHolder& h) { return h.pid == *locker; });
  if (!seen) holders.push_back({*locker, ProcessName(*locker), true});
}

}  // namespace

std::vector<std::vector<DeviceHolder>> FindHoldersOfEach(std::span<const std::string> paths) {
  const std::optional<std::string> tty_drivers = posix::ReadTtyDrivers();
  std::vector<std::optional<Device>> devices;
  devices.reserve(paths.size());
  for (const std::string& path : paths)
    devices.push_back(TerminalDevice(path, tty_drivers));
  std::vector<std::vector<DeviceHolder>> holders = ProcessesWithOpen(devices);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!devices[i]) continue;
    AddLockHolder(paths[i], holders[i]);
    std::sort(holders[i].begin(), holders[i].end(),
              [](const DeviceHolder& a, const DeviceHolder& b) { return a.pid < b.pid; });
  }
  return holders;
}

}  // namespace velmora
