#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

// What the tests and the benchmarks share, without a test framework: scratch folders and files.
namespace velmora::support {

// A fresh folder under the system's temporary folder, removed with everything in it when it
// goes. Made() is false when the system gave none.
class ScratchFolder {
 public:
  // The folder's name is `prefix` and a random number.
  explicit ScratchFolder(const std::string& prefix = "velmora-");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  [[nodiscard]] bool Made() const { return !path_.empty(); }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes `bytes` as the whole content of `path`; false when any step fails.
[[nodiscard]] bool WriteFileBytes(const std::filesystem::path& path,
                                  std::span<const std::uint8_t> bytes);

}  // namespace velmora::support
