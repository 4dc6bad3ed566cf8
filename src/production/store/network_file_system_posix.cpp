#include <sys/vfs.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "production/store/network_file_system.h"
#include "production/store/sql_connection.h"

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

std::optional<std::string> NetworkPlaceOf(const std::string& utf8_path) {
  std::uint32_t type = 0;
  int error = 0;
  if (!FileSystemType(utf8_path, type, error))
    throw SqlError(utf8_path + ": cannot tell which file system holds it (" +
                   std::generic_category().message(error) + ")");
  if (const std::optional<std::string_view> name = NetworkFileSystemName(type))
    return "a network file system (" + std::string(*name) + ")";
  return std::nullopt;
}

}  // namespace velmora
