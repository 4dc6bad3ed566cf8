#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace velmora {

enum class ReadStatus { kOk, kCannotOpen, kCannotRead, kTooLarge };

struct FileContents {
  ReadStatus status = ReadStatus::kCannotOpen;
  std::vector<std::uint8_t> bytes;  // the whole file when status is kOk, else empty
  std::error_code error;            // the system's reason when the open or a read failed
};

// Reads a file whole. A file of more than `limit` bytes is not read to its end: it gives
// kTooLarge. The file is closed before the call returns.
[[nodiscard]] FileContents ReadWholeFile(const std::string& path, std::size_t limit);

}  // namespace velmora
