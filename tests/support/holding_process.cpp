/*
 * Forks a child that opens a device and then becomes sleep, so that tests meet a device already in
 * use. The constructor waits on a pipe for the child's outcome before it returns, so holds_ is
 * settled from then on, and the destructor kills and reaps the child.
 */
#include "support/holding_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace velmora::testing {
namespace {

// The child, between fork and exec: only async-signal-safe calls. A byte on `report` says that
// a step failed; the pipe closing on exec without one says that the device is held.
[[noreturn]] void HoldInChild(const char* device, HoldKind kind, const char* sleep_path,
                              int report) {
  const int fd = ::open(device, O_RDWR | O_NOCTTY);
  // The copy on standard input stays open across exec, which is what keeps the device held.
  const bool ok = fd >= 0 && (kind == HoldKind::kShared || ::ioctl(fd, TIOCEXCL) == 0) &&
                  ::dup2(fd, STDIN_FILENO) == STDIN_FILENO;
  if (ok) {
    char* const argv[] = {const_cast<char*>("sleep"), const_cast<char*>("1000"), nullptr};
    ::execv(sleep_path, argv);
  }
  const char failed = '!';
  (void)!::write(report, &failed, 1);
  ::_exit(1);
}

}  // namespace

HoldingProcess::HoldingProcess(const std::string& device, HoldKind kind) {
  // Chosen before the fork, because this lookup is not async-signal-safe.
  const char* sleep_path =
      std::filesystem::exists("/usr/bin/sleep") ? "/usr/bin/sleep" : "/bin/sleep";
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  child_ = ::fork();
  if (child_ == 0) HoldInChild(device.c_str(), kind, sleep_path, report[1]);
  ::close(report[1]);
  if (child_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    ::close(report[0]);
    return;
  }
  char failed = 0;
  ssize_t got = 0;
  // Blocks until the child execs (end of file, got is 0) or fails (one byte, got is 1). Our own
  // write end must be closed by now, or the end of file would never come.
  while ((got = ::read(report[0], &failed, 1)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  holds_ = got == 0;
}

HoldingProcess::~HoldingProcess() {
  // Still -1 when the pipe or the fork failed, and kill(-1) would signal every process it may.
  if (child_ <= 0) return;
  ::kill(child_, SIGKILL);
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace velmora::testing
