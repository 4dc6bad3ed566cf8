#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace velmora::testing {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return folder_.path(); }
  // Writes bytes (or text) to a file in the folder and returns its full path.
  std::filesystem::path Write(const std::string& name,
                              const std::vector<std::uint8_t>& bytes) const;
  std::filesystem::path Write(const std::string& name, const std::string& text) const;
  // Writes bytes to a file at any path.
  static void WriteTo(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

 private:
  support::ScratchFolder folder_{"velmora-test-"};
};

// The whole content of a file; fails the calling test if it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);

}  // namespace velmora::testing
