#pragma once

#include <unistd.h>

#include <utility>

#include "serial/posix/errno_error.h"

namespace velmora::posix {

// Owns one file descriptor and closes it when it goes. Close() is the checked way; the
// destructor is for paths on which a failure has already been reported.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      UniqueFd old(std::exchange(fd_, std::exchange(other.fd_, -1)));
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] explicit operator bool() const { return fd_ >= 0; }

  // Closes the descriptor; it is gone afterwards even when this gives false (Linux releases it
  // before it reports an error, so closing again would hit somebody else's descriptor).
  [[nodiscard]] bool Close(PortError& error) {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) == 0) return true;
    error = ErrnoError("close");
    return false;
  }

 private:
  int fd_ = -1;
};

}  // namespace velmora::posix
