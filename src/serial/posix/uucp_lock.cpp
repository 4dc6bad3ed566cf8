#include "serial/posix/uucp_lock.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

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

// The process id in a lock file: ten ASCII digits (padded with blanks), or in the old binary
// form a native int of four bytes.
std::optional<pid_t> LockOwner(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  if (bytes.size() == sizeof(std::int32_t) && !std::isdigit(static_cast<unsigned char>(bytes[3]))) {
    std::int32_t binary = 0;
    std::memcpy(&binary, bytes.data(), sizeof binary);
    return binary > 0 ? std::optional<pid_t>(binary) : std::nullopt;
  }
  long pid = 0;
  bool digits = false;
  for (const char c : bytes) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      pid = pid * 10 + (c - '0');
      digits = true;
      if (pid > 0x7FFFFFFF) return std::nullopt;
    } else if (digits || !std::isspace(static_cast<unsigned char>(c))) {
      break;
    }
  }
  return digits && pid > 0 ? std::optional<pid_t>(static_cast<pid_t>(pid)) : std::nullopt;
}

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
      const std::optional<pid_t> owner = LockOwner(file);
      if (owner && *owner != ::getpid() && Alive(*owner)) return owner;
    }
  }
  return std::nullopt;
}

std::error_code HeldThroughLockFile(pid_t holder) {
  static const LockFileCategory category;
  return {static_cast<int>(holder), category};
}

}  // namespace velmora::posix
