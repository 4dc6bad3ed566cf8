/*
 * Starts a program with its outputs on pipes or pseudo-terminals, gathers what it writes and
 * reports how it ended. WaitForError and Wait both read through ReadSome, which appends to
 * result_, so text seen while waiting for an error is still in the final result. Nothing is read
 * between those calls, so a program that fills its pipe stalls until the next one. pid_ is
 * positive only while the child has not been reaped.
 */
#include "support/background_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace velmora::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Our end and the program's end of one of its outputs.
struct OutputEnds {
  int read = -1, write = -1;
};

// Resets the caller's variable to -1, so a second call does nothing and cannot close a descriptor
// number that has been reused since.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

OutputEnds MakePipe() {
  int fds[2];
  // Close-on-exec keeps both ends out of the started program; the copies that dup2 makes on 1 and
  // 2 do not inherit the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  return {fds[0], fds[1]};
}

// Reading the master gives EIO once the program has closed the slave, which ends the reading.
OutputEnds MakeTerminal() {
  // O_NOCTTY stops the terminal from becoming the test program's controlling terminal.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    throw std::runtime_error("no pseudo-terminal");
  const char* name = ptsname(master);
  const int slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (slave < 0) throw std::runtime_error("cannot open the pseudo-terminal");
  return {master, slave};
}

OutputEnds MakeOutput(OutputSink sink) {
  OutputEnds ends = sink == OutputSink::kTerminal ? MakeTerminal() : MakePipe();
  // A closed pipe has no reader from the start: the program's first write fails with EPIPE.
  if (sink == OutputSink::kClosedPipe) CloseFd(ends.read);
  return ends;
}

}  // namespace

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
                                     const std::filesystem::path& cwd, OutputSink out,
                                     OutputSink err) {
  OutputEnds out_pipe = MakeOutput(out), err_pipe = MakeOutput(err);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe.write, 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe.write, 2);
  // The change of directory happens in the child, so the test program keeps its own.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // The child starts with the default signal dispositions and no blocked signals, whatever the
  // test program has set for itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // Without these flags the mask and the default set stored above would be ignored.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  // The pointers borrow from argv, which outlives the spawn call. argv must hold at least the
  // program's name.
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // Returns an error number directly, with 0 for success, rather than -1 and errno.
  const int spawned = posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // Our copies of the write ends must go, or the reads would never see the end of the output while
  // we were still a writer ourselves.
  CloseFd(out_pipe.write);
  CloseFd(err_pipe.write);
  out_fd_ = out_pipe.read;
  err_fd_ = err_pipe.read;
  if (spawned != 0) {
    // A constructor that throws gets no destructor call, so the read ends are closed here.
    CloseFd(out_fd_);
    CloseFd(err_fd_);
    throw std::runtime_error("cannot start " + argv[0]);
  }
}

BackgroundProcess::~BackgroundProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    // Reaps the killed child, so that no zombie stays behind.
    waitpid(pid_, &status, 0);
  }
  CloseFd(out_fd_);
  CloseFd(err_fd_);
}

bool BackgroundProcess::ReadSome(std::chrono::milliseconds wait) {
  // poll skips negative descriptors and leaves their revents at 0, so an output already closed can
  // keep its place in the array.
  pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  int* owners[2] = {&out_fd_, &err_fd_};
  std::string* sinks[2] = {&result_.out, &result_.err};
  if (out_fd_ < 0 && err_fd_ < 0) return false;
  // An interrupted poll counts as nothing ready, and the callers' loops come round again.
  if (poll(fds, 2, static_cast<int>(wait.count())) < 0 && errno != EINTR)
    throw std::runtime_error("poll failed");
  for (int i = 0; i < 2; ++i) {
    // Tests for any event, not just POLLIN: a hang-up may come alone, and only the read below
    // turns it into a close.
    if (fds[i].fd < 0 || fds[i].revents == 0) continue;
    char buffer[4096];
    const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
    if (got > 0) {
      sinks[i]->append(buffer, static_cast<std::size_t>(got));
    } else {
      CloseFd(*owners[i]);
    }
  }
  return out_fd_ >= 0 || err_fd_ >= 0;
}

bool BackgroundProcess::WaitForError(std::string_view text, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  // Searches everything collected so far, so a text split over two reads is found, and one read by
  // an earlier call matches at once.
  while (result_.err.find(text) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !ReadSome(std::min(left, std::chrono::milliseconds(100)))) {
      return result_.err.find(text) != std::string::npos;
    }
  }
  return true;
}

void BackgroundProcess::Signal(int signal) {
  // After Wait has reaped the program this does nothing; kill with a pid of -1 would reach every
  // process we may signal.
  if (pid_ > 0 && kill(pid_, signal) != 0) throw std::runtime_error("kill failed");
}

ProcessResult BackgroundProcess::Wait(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    // WNOHANG gives 0 while the program still runs, so the loop can go on emptying the outputs.
    const pid_t ended = pid_ > 0 ? waitpid(pid_, &status, WNOHANG) : pid_;
    if (ended == pid_ && pid_ > 0) {
      // Cleared at once, since the system may give a reaped pid to another process.
      pid_ = -1;
      // A death by signal becomes 128 plus its number, as shells report it: SIGKILL (9) gives 137.
      result_.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      result_.killed = WIFSIGNALED(status);
      // What it wrote last; a descendant that kept its outputs open cannot hold us up long.
      const Clock::time_point drained_by = Clock::now() + std::chrono::seconds(5);
      while (Clock::now() < drained_by && ReadSome(std::chrono::milliseconds(20))) {
      }
      return result_;
    }
    if (Clock::now() >= deadline) {
      result_.exit_code = -1;
      return result_;  // the destructor kills it
    }
    // With both outputs closed ReadSome returns immediately, and without this sleep the loop would
    // spin until the program ended.
    if (!ReadSome(std::chrono::milliseconds(20)))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace velmora::testing
