/*
 * Starts a program with posix_spawn in its own process group and ends it by polling, by signal or
 * both. Start turns the options into file actions and attributes, each of which remembers whether
 * its set-up worked, and stores the process id. That id is the whole state: positive until the
 * program has been reaped, then -1, which makes Stop and Kill do nothing and lets Start be used
 * again. WaitForExit and Kill are the two places that reap.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace velmora::testing {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr int kExtraFd = 3;

// posix_spawn's file actions, released when they go.
class FileActions {
 public:
  FileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~FileActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  // Descriptor `fd` of ours becomes `target` of the program; -1 makes it /dev/null instead.
  void Hand(int fd, int target, int null_flags) {
    // The first failure sticks and later steps are skipped, so Start need check ok() only once,
    // after the last step.
    if (!ok_) return;
    ok_ = (fd >= 0 ? posix_spawn_file_actions_adddup2(&actions_, fd, target)
                   : posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", null_flags,
                                                      0)) == 0;
  }
  void ChangeDirectory(const std::filesystem::path& cwd) {
    if (!ok_ || cwd.empty()) return;
    ok_ = posix_spawn_file_actions_addchdir_np(&actions_, cwd.c_str()) == 0;
  }
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

// posix_spawn's attributes: a process group of its own, our signal mask and handlers undone.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    sigset_t none, all;
    initialised_ = posix_spawnattr_init(&attributes_) == 0;
    // Group 0 means that the program's own id becomes its group's id, which is what lets Stop and
    // Kill address the group as -pid_. The three settings take effect only through the flags set
    // last.
    ok_ = initialised_ && sigemptyset(&none) == 0 && sigfillset(&all) == 0 &&
          posix_spawnattr_setpgroup(&attributes_, 0) == 0 &&
          posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
          posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
          posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                     POSIX_SPAWN_SETSIGDEF) == 0;
  }
  ~SpawnAttributes() {
    if (initialised_) posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
  // Kept apart from ok_: when a later setting fails, the attributes still have to be destroyed.
  bool initialised_ = false;
  bool ok_ = false;
};

// The null-terminated array that posix_spawnp expects. The pointers borrow from `texts`, which
// must outlive them unchanged.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts)
    pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// For a program that has ended: exit status 3 stays 3, and SIGKILL (9) gives 137.
int DecodeStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ChildProcess::~ChildProcess() {
  Kill();
}

bool ChildProcess::Start(const ChildOptions& options, std::string& error) {
  // Starting over a running program would lose its id, and nobody could end or reap it.
  if (Running() || options.argv.empty()) {
    error = "nothing to start, or a program is still running";
    return false;
  }
  FileActions actions;
  actions.Hand(-1, STDIN_FILENO, O_RDONLY);
  actions.Hand(options.out_fd, STDOUT_FILENO, O_WRONLY);
  actions.Hand(options.err_fd, STDERR_FILENO, O_WRONLY);
  // Unlike the standard streams, descriptor 3 is not replaced by /dev/null when none is given.
  if (options.extra_fd >= 0) actions.Hand(options.extra_fd, kExtraFd, O_RDWR);
  actions.ChangeDirectory(options.cwd);
  const SpawnAttributes attributes;
  if (!actions.ok() || !attributes.ok()) {
    error = "cannot prepare to start " + options.argv[0];
    return false;
  }
  const std::vector<char*> argv = Pointers(options.argv);
  const std::vector<char*> envp = Pointers(options.environment);
  // posix_spawnp returns the error number itself, so the message is made from the result and not
  // from errno.
  const int result =
      posix_spawnp(&pid_, argv[0], actions.get(), attributes.get(), argv.data(), envp.data());
  if (result != 0) {
    // After a failure the id's content is unspecified, and Running() must not take it for a
    // program.
    pid_ = -1;
    error = "cannot start " + options.argv[0] + ": " + std::strerror(result);
    return false;
  }
  return true;
}

bool ChildProcess::WaitForExit(std::chrono::milliseconds timeout, int& exit_code) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Running()) {
    int status = 0;
    const pid_t got = waitpid(pid_, &status, WNOHANG);
    // Clearing the id at once matters: the system may give a reaped id to another process, which a
    // later signal would hit.
    if (got == pid_) {
      pid_ = -1;
      exit_code = DecodeStatus(status);
      return true;
    }
    if (got < 0 && errno != EINTR) {
      pid_ = -1;  // not our child any more: nothing left to wait for or to end
      return false;
    }
    // Checked after waitpid, so even a time-out of 0 looks once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return false;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
  if (!Running()) return;
  // The group may be gone already while its leader is a zombie: then there is nothing to end.
  (void)kill(-pid_, SIGTERM);
  int ignored = 0;
  // If the wait failed because the child was gone, the id is already -1 and Kill returns at once.
  if (!WaitForExit(grace, ignored)) Kill();
}

void ChildProcess::Kill() {
  if (!Running()) return;
  // The group first, then the program itself in case it left its group; either may be gone.
  (void)kill(-pid_, SIGKILL);
  (void)kill(pid_, SIGKILL);
  int status = 0;
  // Waits without a time limit, as a program cannot catch or ignore SIGKILL; only an interrupted
  // wait is repeated.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace velmora::testing
