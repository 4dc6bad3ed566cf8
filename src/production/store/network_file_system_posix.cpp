#include <sys/vfs.h>

#include <cerrno>
#include <filesystem>

#include "production/store/network_file_system.h"

namespace velmora {

bool FileSystemType(const std::string& utf8_path, std::uint32_t& type, int& error) {
  struct statfs about {};
  if (statfs(utf8_path.c_str(), &about) != 0) {
    if (errno != ENOENT) {
      error = errno;
      return false;
    }
    // Not made yet: SQLite makes it, and its log, in this folder.
    std::filesystem::path folder = std::filesystem::path(utf8_path).parent_path();
    if (folder.empty()) folder = ".";
    if (statfs(folder.c_str(), &about) != 0) {
      error = errno;
      return false;
    }
  }
  // f_type is a signed word of either width; the numbers are 32 bits wide.
  type = static_cast<std::uint32_t>(about.f_type);
  return true;
}

}  // namespace velmora
