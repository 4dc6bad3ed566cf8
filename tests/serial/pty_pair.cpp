/*
 * Opens a pseudo-terminal master and moves raw bytes through it for tests that act as the far end
 * of a serial line. The master must be granted and unlocked before the slave can be opened by its
 * path; if setup fails, the path stays empty and a test failure is recorded. Send and Receive both
 * loop, since one write or read may move fewer bytes than asked.
 */
#include "pty_pair.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora::testing {

PtyPair::PtyPair() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    return;
  }
  char name[64];
  if (::ptsname_r(master_, name, sizeof name) != 0) {
    ADD_FAILURE() << "ptsname_r: " << std::strerror(errno);
    return;
  }
  slave_path_ = name;
}

PtyPair::~PtyPair() {
  CloseMaster();
}

void PtyPair::Send(const std::vector<std::uint8_t>& bytes) const {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t count = ::write(master_, bytes.data() + sent, bytes.size() - sent);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ADD_FAILURE() << "write to the master: " << std::strerror(errno);
      return;
    }
    sent += static_cast<std::size_t>(count);
  }
}

std::vector<std::uint8_t> PtyPair::Receive(std::size_t count,
                                           std::chrono::milliseconds quiet) const {
  std::vector<std::uint8_t> got;
  while (got.size() < count) {
    pollfd watched{master_, POLLIN, 0};
    // The quiet time starts anew for each chunk, so a slow trickle can take longer than `quiet` in
    // total.
    if (::poll(&watched, 1, static_cast<int>(quiet.count())) <= 0) break;
    std::uint8_t chunk[4096];
    // Asks for no more than is still missing, so surplus bytes stay queued for the next call.
    const ssize_t n = ::read(master_, chunk, std::min(sizeof chunk, count - got.size()));
    if (n <= 0) break;  // EIO: the slave side is not open
    got.insert(got.end(), chunk, chunk + n);
  }
  return got;
}

void PtyPair::CloseMaster() {
  if (master_ >= 0) ::close(master_);
  // Keeps the destructor from closing the same descriptor number again after an explicit close.
  master_ = -1;
}

}  // namespace velmora::testing
