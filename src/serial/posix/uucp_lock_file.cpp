#include "serial/posix/uucp_lock_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "serial/posix/unique_fd.h"

namespace velmora::posix {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Blanks, then digits that end the text or are followed by a blank; none otherwise.
std::optional<pid_t> ParseAsciiPid(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at]))
    ++at;
  std::int64_t pid = 0;
  const std::size_t first_digit = at;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    pid = pid * 10 + (text[at] - '0');
    if (pid > 0x7FFFFFFF) return std::nullopt;
  }
  if (at == first_digit || (at < text.size() && !IsBlank(text[at]))) return std::nullopt;
  return pid > 0 ? std::optional<pid_t>(static_cast<pid_t>(pid)) : std::nullopt;
}

std::optional<pid_t> ParseBinaryPid(std::string_view bytes) {
  std::int32_t binary = 0;
  std::memcpy(&binary, bytes.data(), sizeof binary);
  return binary > 0 ? std::optional<pid_t>(binary) : std::nullopt;
}

// Digits and blanks only: text, whatever its length.
bool IsText(std::string_view bytes) {
  for (const char c : bytes)
    if (!IsDigit(c) && !IsBlank(c)) return false;
  return true;
}

// Up to `size` bytes, or none when the read fails.
std::optional<std::size_t> ReadUpTo(int fd, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t count = ::read(fd, buffer + got, size - got);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    got += static_cast<std::size_t>(count);
  }
  return got;
}

}  // namespace

std::optional<pid_t> ParseLockFilePid(std::string_view bytes) {
  // Text first: "123\n" has four bytes too, and must not pass for a binary id.
  if (IsText(bytes)) return ParseAsciiPid(bytes);
  if (bytes.size() == sizeof(std::int32_t)) return ParseBinaryPid(bytes);
  return ParseAsciiPid(bytes);  // an id followed by the program's name
}

std::optional<pid_t> ReadLockFilePid(const std::filesystem::path& file) {
  // 1. Open without following a link (lock files are never links), without waiting for a
  //    FIFO's writer and without taking a terminal as ours.
  const UniqueFd fd(
      ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  // 2. Only a regular file is a lock file: a folder, a FIFO or a device is not read.
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // 3. The first few bytes: the id is at the start.
  char bytes[kLockFileReadBytes];
  const std::optional<std::size_t> got = ReadUpTo(fd.get(), bytes, sizeof bytes);
  if (!got) return std::nullopt;
  return ParseLockFilePid(std::string_view(bytes, *got));
}

}  // namespace velmora::posix
