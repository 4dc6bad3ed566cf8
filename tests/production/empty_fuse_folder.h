#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace velmora::testing {

// What a body run in an empty FUSE folder gave back, and whether anything was asked to be
// made there.
struct InFuseFolder {
  std::string said;
  bool made_something = false;
};

// Runs `body` in a child process whose own mount namespace has an empty FUSE file system
// (served by a thread of the child) on `folder`, so the mount goes with the child. None, with
// why in `why_not`, when this host does not let the test mount it (no /dev/fuse, or no
// CAP_SYS_ADMIN). A child that fails otherwise says so in `said`.
[[nodiscard]] std::optional<InFuseFolder> RunInEmptyFuseFolder(
    const std::filesystem::path& folder,
    const std::function<std::string(const std::filesystem::path&)>& body, std::string& why_not);

}  // namespace velmora::testing
