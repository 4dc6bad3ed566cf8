#include "private_devices.h"

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kDevices = "/dev";

std::string SystemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// A bound copy of /dev/ptmx would not find its pseudo-terminals: the kernel looks for "pts"
// beside the node it opened, which a bound single file does not have. A link to pts/ptmx does.
[[nodiscard]] bool LinkPtmx(const fs::path& folder, std::string& error) {
  std::error_code failure;
  fs::create_symlink("pts/ptmx", folder / "ptmx", failure);
  if (failure) error = "cannot link ptmx: " + failure.message();
  return !failure;
}

// One entry of /dev in the copy: links copied, folders and files bound to the original.
[[nodiscard]] bool CopyEntry(const fs::directory_entry& entry, const fs::path& folder,
                             std::string& error) {
  const fs::path target = folder / entry.path().filename();
  std::error_code failure;
  if (entry.is_symlink(failure)) {
    fs::create_symlink(fs::read_symlink(entry.path(), failure), target, failure);
    if (failure) error = "cannot copy the link " + entry.path().string() + ": " + failure.message();
    return !failure;
  }
  unsigned long flags = MS_BIND;
  if (entry.is_directory(failure)) {
    flags |= MS_REC;
    if (!fs::create_directory(target, failure)) {
      error = "cannot make " + target.string() + ": " + failure.message();
      return false;
    }
  } else {
    const int fd = open(target.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 || close(fd) != 0) {
      error = SystemError("cannot make " + target.string());
      return false;
    }
  }
  if (mount(entry.path().c_str(), target.c_str(), nullptr, flags, nullptr) != 0) {
    error = SystemError("cannot bind " + entry.path().string());
    return false;
  }
  return true;
}

[[nodiscard]] bool FillCopy(const fs::path& folder, std::string& error) {
  std::error_code failure;
  for (const fs::directory_entry& entry : fs::directory_iterator(kDevices, failure)) {
    const std::string name = entry.path().filename().string();
    if (IsSerialDeviceName(name) || name == "ptmx") continue;
    if (!CopyEntry(entry, folder, error)) return false;
  }
  if (failure) {
    error = "cannot list /dev: " + failure.message();
    return false;
  }
  return LinkPtmx(folder, error);
}

// 1. A namespace of our own, whose mounts do not travel back to the machine's.
// 2. A tmpfs in a fresh folder, filled with the copy.
// 3. The tmpfs, with everything bound in it, moved over /dev; the empty folder removed.
[[nodiscard]] bool Enter(std::string& error) {
  if (unshare(CLONE_NEWNS) != 0) {
    error = SystemError("cannot make a mount namespace (the Wine tests run as root)");
    return false;
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    error = SystemError("cannot make the mounts private");
    return false;
  }
  std::string folder = (fs::temp_directory_path() / "velmora-dev-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    error = SystemError("cannot make a folder for the copy of /dev");
    return false;
  }
  bool done = mount("velmora-dev", folder.c_str(), "tmpfs", MS_NOSUID, "mode=755") == 0;
  if (!done) error = SystemError("cannot mount a tmpfs for the copy of /dev");
  done = done && FillCopy(folder, error);
  if (done && mount(folder.c_str(), kDevices.c_str(), nullptr, MS_MOVE, nullptr) != 0) {
    error = SystemError("cannot move the copy over /dev");
    done = false;
  }
  // After a failure the copy is still mounted on the folder: let it go before removing it.
  if (!done) (void)umount2(folder.c_str(), MNT_DETACH);
  if (rmdir(folder.c_str()) != 0 && done) {
    error = SystemError("cannot remove " + folder);
    done = false;
  }
  return done;
}

}  // namespace

bool IsSerialDeviceName(std::string_view name) {
  constexpr std::array<std::string_view, 3> kPrefixes = {"ttyS", "ttyUSB", "ttyACM"};
  for (const std::string_view prefix : kPrefixes) {
    if (name.starts_with(prefix)) return true;
  }
  return false;
}

bool EnterPrivateDevices(std::string& error) {
  static std::once_flag once;
  static std::string first_error;
  static bool entered = false;
  std::call_once(once, [] { entered = Enter(first_error); });
  error = first_error;
  return entered;
}

}  // namespace velmora::testing
