#include "files/file_io.h"

#include <cstdio>

#include "files/file_open.h"
#include "files/file_replace.h"

namespace velmora {
namespace {

enum class Overflow { kRefuse, kCut };

// Reads up to `limit` bytes in chunks, without trusting a size asked beforehand: the file may
// change under us, and some files do not know their size. One byte more than the limit tells
// that the file is longer.
FileContents ReadUpTo(const std::string& path, std::size_t limit, Overflow overflow) {
  std::error_code error;
  const FileHandle file = OpenRegularFileForReading(path, error);
  if (!file) return {ReadStatus::kCannotOpen, {}, error};
  FileContents result;
  std::uint8_t chunk[64 * 1024];
  ClearFileError();
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    const std::size_t room = limit - result.bytes.size();
    if (got > room) {
      if (overflow == Overflow::kRefuse) return {ReadStatus::kTooLarge, {}, {}};
      result.bytes.insert(result.bytes.end(), chunk, chunk + room);
      result.status = ReadStatus::kOk;
      return result;
    }
    result.bytes.insert(result.bytes.end(), chunk, chunk + got);
    if (got < sizeof chunk) break;
  }
  if (std::ferror(file.get())) return {ReadStatus::kCannotRead, {}, LastFileError()};
  result.status = ReadStatus::kOk;
  return result;
}

}  // namespace

FileContents ReadWholeFile(const std::string& path, std::size_t limit) {
  return ReadUpTo(path, limit, Overflow::kRefuse);
}

FileContents ReadFileHead(const std::string& path, std::size_t count) {
  return ReadUpTo(path, count, Overflow::kCut);
}

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::error_code& error) {
  FileReplacement replacement(path);
  return replacement.Stage(bytes, error) && replacement.Commit(error);
}

}  // namespace velmora
