#pragma once

#include <sys/types.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace velmora::posix {

// Terminal programs (minicom, cu and others) claim a port with a UUCP lock file: LCK..<name>
// in the system's lock folder, holding the owner's process id. We write none of our own, but
// a port that such a file gives to a live process counts as held.
inline constexpr std::string_view kUucpLockFolders[] = {"/run/lock", "/var/lock"};

// The live process, other than ours, that a lock file in `folders` names for `device` (looked
// up by the device's own name below /dev, "pts/3" as "pts_3", and by the name it was given
// under); none when there is no such file or it is stale.
[[nodiscard]] std::optional<pid_t> UucpLockHolder(const std::string& device,
                                                  std::span<const std::string_view> folders);

// The reason an open gives for a port that a lock file holds; its message names the process.
[[nodiscard]] std::error_code HeldThroughLockFile(pid_t holder);

}  // namespace velmora::posix
