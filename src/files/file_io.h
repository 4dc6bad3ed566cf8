#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace velmora {

enum class ReadStatus { kOk, kCannotOpen, kCannotRead, kTooLarge };

struct FileContents {
  ReadStatus status = ReadStatus::kCannotOpen;
  std::vector<std::uint8_t> bytes;  // what was read when status is kOk, else empty
  std::error_code error;            // the system's reason when the open or a read failed
};

// Paths are UTF-8 text (utf8_path.h), whatever the platform.

// Reads a file whole. A file of more than `limit` bytes is not read to its end: it gives
// kTooLarge. The file is closed before the call returns.
[[nodiscard]] FileContents ReadWholeFile(const std::string& path, std::size_t limit);

// Reads the first `count` bytes of a file (fewer when it is shorter); the rest is not read.
[[nodiscard]] FileContents ReadFileHead(const std::string& path, std::size_t count);

// Gives the file the bytes as its whole contents, in one step (file_replace.h): a crash on the
// way leaves the old contents, never an empty file. False, with the system's reason in `error`,
// when that fails; the file then keeps what it held.
[[nodiscard]] bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                  std::error_code& error);

}  // namespace velmora
