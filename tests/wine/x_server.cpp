/*
 * Runs Xvfb as a child process and learns its display number through a pipe: the child gets the
 * write end, and Start blocks on the read end until a full line arrives. Only then is display()
 * filled in. Stop, which the destructor calls too, ends the process and clears the name.
 */
#include "x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "environment_block.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartTimeout = 30s;
constexpr auto kStopGrace = 5s;

// Both ends of a pipe, closed when they go.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() {
    // O_CLOEXEC keeps both ends out of unrelated children; a stray copy of the write end would
    // hold off the end of file that ReadDisplayNumber relies on.
    if (pipe2(fds, O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
  }
  ~Pipe() {
    CloseWriteEnd();
    if (fds[0] >= 0) close(fds[0]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void CloseWriteEnd() {
    if (fds[1] >= 0) close(fds[1]);
    // The -1 keeps the destructor from closing the same number again, which may belong to another
    // file by then.
    fds[1] = -1;
  }
};

// The display number that Xvfb writes, with a line end, once it takes connections; empty when
// it ended or stayed silent until the deadline.
std::string ReadDisplayNumber(int fd) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (text.find('\n') == std::string::npos) {
    // Recomputed each round, so that pieces and signals cannot extend the total. It is clamped at
    // 0 because a negative timeout makes poll wait for ever.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return {};
    char buffer[16];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // Zero means that the last write end closed before a full line came.
    if (got <= 0) return {};
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text.substr(0, text.find('\n'));
}

}  // namespace

XServer::~XServer() {
  Stop();
}

bool XServer::Start(std::string& error) {
  Pipe pipe;
  if (pipe.fds[0] < 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  ChildOptions options;
  // The 3 has to be the descriptor under which the child receives `extra_fd`.
  options.argv = {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
  options.environment = EnvironmentWith({});
  options.extra_fd = pipe.fds[1];
  if (!process_.Start(options, error)) return false;
  pipe.CloseWriteEnd();  // so that the read ends when Xvfb does
  const std::string number = ReadDisplayNumber(pipe.fds[0]);
  if (number.empty()) {
    Stop();
    error = "Xvfb did not start within " + std::to_string(kStartTimeout.count()) + " s";
    return false;
  }
  display_ = ":" + number;
  return true;
}

void XServer::Stop() {
  process_.Stop(kStopGrace);
  display_.clear();
}

}  // namespace velmora::testing
