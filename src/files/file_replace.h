#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <system_error>

namespace velmora {

// Replaces a file's contents so that a crash or a power cut at any moment leaves either the old
// contents or the new ones, never an empty or half-written file:
//   1. Stage: the bytes go to a new file beside the target (same folder, so the rename below
//      stays on one file system), created exclusively, written whole and flushed to the disk.
//   2. Commit: the new file is renamed over the target's name in one step.
// The rename replaces whatever entry bears the name (a symbolic link, a pipe) instead of writing
// through it; a folder of that name is not replaced, and the commit fails.
//
// Paths are UTF-8 text, whatever the platform. One implementation per platform.
class FileReplacement {
 public:
  explicit FileReplacement(std::string target_utf8) : target_(std::move(target_utf8)) {}
  // A staged file that was never committed is removed.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Step 1. False, with the system's reason, when the new file cannot be written whole; the
  // target is untouched either way.
  [[nodiscard]] bool Stage(std::span<const std::uint8_t> bytes, std::error_code& error);
  // Step 2, after a successful Stage. False, with the system's reason, when the rename fails;
  // the target then keeps its old contents.
  [[nodiscard]] bool Commit(std::error_code& error);

  // The staged file's path while there is one (empty otherwise).
  [[nodiscard]] const std::string& StagedPath() const { return staged_; }

 private:
  void Discard();

  std::string target_;
  std::string staged_;
};

}  // namespace velmora
