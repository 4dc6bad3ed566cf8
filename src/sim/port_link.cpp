/*
 * Makes and removes the symbolic link, keeping its path and target so that removal can tell
 * whether it is still its own.
 */
#include "sim/port_link.h"

#include <system_error>

namespace velmora::sim {

bool PortLink::Make(const std::filesystem::path& link, const std::string& target,
                    std::string& error) {
  namespace fs = std::filesystem;
  std::error_code failure;
  if (link.has_parent_path()) fs::create_directories(link.parent_path(), failure);
  // Looks at the link itself, not at what it points to, so a dangling link from an earlier run
  // counts as a link and is replaced.
  const fs::file_status status = fs::symlink_status(link, failure);
  if (fs::exists(status) && !fs::is_symlink(status)) {
    error = "cannot make the link " + link.string() + ": something else has that name";
    return false;
  }
  if (fs::is_symlink(status)) fs::remove(link, failure);
  failure.clear();
  fs::create_symlink(target, link, failure);
  if (failure) {
    error = "cannot make the link " + link.string() + ": " + failure.message();
    return false;
  }
  link_ = link;
  target_ = target;
  return true;
}

void PortLink::Remove() {
  if (link_.empty()) return;
  std::error_code failure;
  // A link that cannot be read is left alone too.
  if (std::filesystem::read_symlink(link_, failure) == target_ && !failure) {
    std::filesystem::remove(link_, failure);
  }
  link_.clear();
}

}  // namespace velmora::sim
