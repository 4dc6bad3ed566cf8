/*
 * Collects a program's output in a memfd and reads it back by explicit offset.
 */
#include "memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::testing {

MemoryFile::MemoryFile() : fd_(memfd_create("velmora-output", MFD_CLOEXEC)) {}

MemoryFile::~MemoryFile() {
  if (fd_ >= 0) close(fd_);
}

std::string MemoryFile::Text() const {
  std::string text;
  char buffer[4096];
  off_t offset = 0;
  for (;;) {
    // pread leaves the file position alone, which a program that inherited the descriptor shares
    // for its writes.
    const ssize_t got = pread(fd_, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
}

}  // namespace velmora::testing
