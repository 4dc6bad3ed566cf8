/*
 * Creates the ports subfolder inside a temporary directory and fills it with COMn symlinks.
 */
#include "ports_folder.h"

#include <gtest/gtest.h>

namespace velmora::testing {

PortsFolder::PortsFolder() {
  std::filesystem::create_directory(dir_.path() / kPortsFolderName);
}

void PortsFolder::Link(std::uint32_t port, const std::filesystem::path& target) const {
  const std::filesystem::path entry =
      dir_.path() / kPortsFolderName / ("COM" + std::to_string(port));
  std::error_code error;
  // create_symlink fails on an existing name, so an earlier link, dangling or not, has to go
  // first.
  std::filesystem::remove(entry, error);
  std::filesystem::create_symlink(target, entry, error);
  if (error) ADD_FAILURE() << "cannot link " << entry << ": " << error.message();
}

}  // namespace velmora::testing
