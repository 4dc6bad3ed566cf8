/*
 * Turns /tmp/a/../b.txt into Z:\tmp\b.txt, working on the text alone without resolving links.
 */
#include "windows_path.h"

#include <algorithm>

namespace velmora::testing {

std::string WindowsPath(const std::filesystem::path& path) {
  std::string name = "Z:" + path.lexically_normal().string();
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

}  // namespace velmora::testing
