/*
 * Makes a new folder in the system's temporary directory, removes it with its contents on
 * destruction, and writes byte files.
 */
#include "scratch_folder.h"

#include <stdlib.h>

#include <fstream>
#include <string>
#include <system_error>

namespace velmora::bench {

ScratchFolder::ScratchFolder() {
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) return;
  std::string pattern = (temp / "velmora-e2e-bench-XXXXXX").string();
  // mkdtemp replaces the X's in pattern itself; on failure path_ stays empty, and the destructor
  // then removes nothing.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  if (path_.empty()) return;
  std::error_code ignored;  // nothing left to tell anybody at this point
  std::filesystem::remove_all(path_, ignored);
}

bool WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing writes out what is still buffered, so a full disk may show only now.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace velmora::bench
