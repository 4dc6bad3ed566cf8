#pragma once

#include <unistd.h>

#include <utility>

namespace velmora::sim {

// Owns one POSIX file descriptor and closes it when it goes.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }

  void Close() {
    if (fd_ < 0) return;
    // The descriptor is released even when close() reports an error; there is nothing to retry.
    [[maybe_unused]] const int result = ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

}  // namespace velmora::sim
