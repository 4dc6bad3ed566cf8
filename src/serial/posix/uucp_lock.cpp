/*
 * Finds out whether another running program claims a device through a lock file, and wraps that
 * program's id in an error code. Each folder is searched under the given name and, if the path
 * resolves, under the name of the link's target. The first live owner other than this process ends
 * the search; stale files are passed over.
 */
#include "serial/posix/uucp_lock.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "serial/posix/uucp_lock_file.h"

namespace velmora::posix {
namespace {

constexpr std::string_view kLockPrefix = "LCK..";

// "/dev/ttyUSB0" -> "ttyUSB0", "/dev/pts/3" -> "pts_3", anything else by its last name.
std::string LockName(const std::filesystem::path& device) {
  const std::string text = device.lexically_normal().string();
  if (text.rfind("/dev/", 0) != 0) return device.filename().string();
  std::string name = text.substr(5);
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

// Signal 0 delivers nothing and only checks that the process exists; EPERM means it does, but
// under another user.
bool Alive(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

class LockFileCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "velmora.uucp-lock"; }
  std::string message(int pid) const override {
    return "held by process " + std::to_string(pid) +
           " (its lock file in the system's lock folder)";
  }
};

}  // namespace

std::optional<pid_t> UucpLockHolder(const std::string& device,
                                    std::span<const std::string_view> folders) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(device, error);
  std::vector<std::string> names = {LockName(std::filesystem::path(device))};
  if (!error) names.push_back(LockName(resolved));
  for (const std::string_view folder : folders) {
    for (const std::string& name : names) {
      const std::filesystem::path file =
          std::filesystem::path(folder) / (std::string(kLockPrefix) + name);
      const std::optional<pid_t> owner = ReadLockFilePid(file);
      if (owner && *owner != ::getpid() && Alive(*owner)) return owner;
    }
  }
  return std::nullopt;
}

std::error_code HeldThroughLockFile(pid_t holder) {
  // Static because an error_code refers to its category without owning it. The code's value is the
  // process id itself, which message() gets back.
  static const LockFileCategory category;
  return {static_cast<int>(holder), category};
}

}  // namespace velmora::posix
