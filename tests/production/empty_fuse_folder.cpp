/*
 * Runs a function in a forked child that mounts its own FUSE file system on a folder and answers
 * the kernel's requests from a thread. The parent makes a pipe, forks, reads the child's message
 * to its end and then waits for the child. The message starts with 'S' and a reason when the mount
 * could not be made, or with 'R', a '0' or '1' for whether something was asked to be made, and the
 * function's text. The server thread and the function share one flag, which lives in the child's
 * memory and so has to travel in that message.
 */
#include "production/empty_fuse_folder.h"

#include <fcntl.h>
#include <linux/fuse.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

namespace velmora::testing {
namespace {

// Set by the server thread and read by the child's main thread. The parent's copy stays false, so
// each forked child starts from false.
std::atomic<bool> made_something{false};

// Header and body go out in a single write, because the kernel takes one write as one whole answer
// and checks `len` against its size. `unique` tells it which request is answered, and `error` is 0
// or a negative errno.
void Reply(int fuse, std::uint64_t unique, int error, const void* body, std::size_t size) {
  fuse_out_header header{};
  header.len = static_cast<std::uint32_t>(sizeof header + size);
  header.error = error;
  header.unique = unique;
  std::vector<char> message(header.len);
  std::memcpy(message.data(), &header, sizeof header);
  if (size > 0) std::memcpy(message.data() + sizeof header, body, size);
  // A refused answer (the request was interrupted) needs nothing more.
  (void)!write(fuse, message.data(), message.size());
}

// Takes the errno as a positive number and negates it here, so ENOENT goes out as -ENOENT. An
// error answer has no body.
void ReplyError(int fuse, std::uint64_t unique, int error) {
  Reply(fuse, unique, -error, nullptr, 0);
}

// The smallest file system the kernel accepts: a root folder with nothing in it.
void Answer(int fuse, const fuse_in_header& in, const char* argument) {
  switch (in.opcode) {
    case FUSE_INIT: {
      fuse_init_in asked{};
      std::memcpy(&asked, argument, sizeof asked);
      fuse_init_out out{};
      out.major = FUSE_KERNEL_VERSION;
      out.minor = FUSE_KERNEL_MINOR_VERSION;
      out.max_readahead = asked.max_readahead;
      out.max_background = 1;
      out.congestion_threshold = 1;
      // The request buffer in Serve is sized for this, so the two numbers must change together.
      out.max_write = 65536;
      out.time_gran = 1;
      Reply(fuse, in.unique, 0, &out, sizeof out);
      return;
    }
    // Any node asked about is described as the root. The type must agree with rootmode=40000
    // (octal, a folder) in the mount options. The validity times stay 0, so the kernel does not
    // keep the answer.
    case FUSE_GETATTR: {
      fuse_attr_out out{};
      out.attr.ino = FUSE_ROOT_ID;
      out.attr.mode = S_IFDIR | 0755;
      out.attr.nlink = 2;
      out.attr.uid = getuid();
      out.attr.gid = getgid();
      Reply(fuse, in.unique, 0, &out, sizeof out);
      return;
    }
    case FUSE_STATFS: {
      fuse_statfs_out out{};
      out.st.bsize = 4096;
      out.st.frsize = 4096;
      out.st.namelen = 255;
      Reply(fuse, in.unique, 0, &out, sizeof out);
      return;
    }
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT:
      return;  // never answered
    // No name exists here. The kernel looks a name up before making it, so this answer lets a
    // create go on to the case below.
    case FUSE_LOOKUP:
      ReplyError(fuse, in.unique, ENOENT);
      return;
    case FUSE_CREATE:
    case FUSE_MKNOD:
    case FUSE_MKDIR:
      // Set before the answer goes out, so a body that has seen its create fail finds the flag
      // already set.
      made_something = true;
      ReplyError(fuse, in.unique, EROFS);
      return;
    default:
      ReplyError(fuse, in.unique, ENOSYS);
  }
}

void Serve(int fuse) {
  // One read brings one whole request, so the buffer has room for the largest write plus its
  // headers. The kernel refuses reads into a buffer that is too small.
  std::vector<char> request(FUSE_MIN_READ_BUFFER + 65536 + 4096);
  for (;;) {
    const ssize_t got = read(fuse, request.data(), request.size());
    // ENOENT means that the request was withdrawn before it could be read; the next one may still
    // come.
    if (got < 0 && (errno == EINTR || errno == ENOENT)) continue;
    if (got < static_cast<ssize_t>(sizeof(fuse_in_header))) return;  // unmounted
    fuse_in_header in{};
    std::memcpy(&in, request.data(), sizeof in);
    Answer(fuse, in, request.data() + sizeof in);
  }
}

// Reads errno, so it has to be called before anything else that could change it.
std::string Why(const char* step) {
  return std::string(step) + ": " + std::strerror(errno);
}

// In the child: mounts, runs the body, and writes 'R' and what it said (or 'S' and why not) to
// `report`.
[[noreturn]] void Child(const std::filesystem::path& folder,
                        const std::function<std::string(const std::filesystem::path&)>& body,
                        int report) {
  std::string message;
  // The order matters: first a mount namespace of the child's own, then its mounts made private,
  // since a shared mount would pass the new one on to the host's namespace.
  if (unshare(CLONE_NEWNS) != 0) {
    message = "S" + Why("unshare(CLONE_NEWNS)");
  } else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    message = "S" + Why("mount --make-rprivate /");
  } else if (const int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC); fuse < 0) {
    message = "S" + Why("/dev/fuse");
  } else {
    const std::string options = "fd=" + std::to_string(fuse) +
                                ",rootmode=40000,user_id=" + std::to_string(getuid()) +
                                ",group_id=" + std::to_string(getgid());
    if (mount("velmora-test", folder.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      message = "S" + Why("mount -t fuse");
    } else {
      // Must run before the body does: the body's first access to the folder waits in the kernel
      // until someone answers.
      std::thread(Serve, fuse).detach();  // ends with the child
      const std::string said = body(folder);
      // The flag is read after the body has returned. A body that says "ok" and made nothing gives
      // "R0ok".
      message = std::string("R") + (made_something ? "1" : "0") + said;
    }
  }
  const char* at = message.data();
  std::size_t left = message.size();
  // A pipe may take fewer bytes than asked, so the rest is sent in further writes.
  while (left > 0) {
    const ssize_t written = write(report, at, left);
    if (written <= 0) _exit(2);
    at += written;
    left -= static_cast<std::size_t>(written);
  }
  // Unlike exit(), _exit() does not flush the stdio buffers copied from the parent at the fork,
  // which would print their text twice.
  _exit(0);  // the namespace, its mount and the server's thread go with the child
}

}  // namespace

// A mount that is not possible gives none and a reason, so the caller can skip its test; a child
// that crashed or ended with an error gives a result whose text says so.
std::optional<InFuseFolder> RunInEmptyFuseFolder(
    const std::filesystem::path& folder,
    const std::function<std::string(const std::filesystem::path&)>& body, std::string& why_not) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    why_not = Why("pipe");
    return std::nullopt;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    // Does not return, so what follows runs in the parent alone.
    Child(folder, body, report[1]);
  }
  // While the parent held this end open, the read below would never see the end of the pipe.
  close(report[1]);
  std::string message;
  char chunk[4096];
  ssize_t got = 0;
  // Read to the end before waiting for the child: a message larger than the pipe holds would block
  // the child in write() while the parent waited for it to exit.
  while ((got = read(report[0], chunk, sizeof chunk)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    message.append(chunk, static_cast<std::size_t>(got));
  }
  close(report[0]);
  int status = 0;
  // A failed fork is ruled out first, since waitpid(-1) would wait for any child of this process.
  // In that case the pipe has no writer left and the loop above ended at once.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0 || message.empty())
    return InFuseFolder{
        "the child that mounts the folder failed (status " + std::to_string(status) + ")", false};
  if (message[0] == 'S') {
    why_not = message.substr(1);
    return std::nullopt;
  }
  // An 'R' is followed by the flag's character, so the text starts at index 2.
  return InFuseFolder{message.substr(2), message[1] == '1'};
}

}  // namespace velmora::testing
