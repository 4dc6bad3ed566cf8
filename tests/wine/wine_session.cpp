#include "wine_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "wine_environment.h"
#include "wine_prefix.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kServerTimeout = 30s;  // the server's start, and its end with every process

// A file descriptor closed when it goes.
class OwnedFd {
 public:
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd() {
    if (fd_ >= 0) close(fd_);
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

std::vector<std::string> Prepend(std::string first, const std::vector<std::string>& rest) {
  std::vector<std::string> all{std::move(first)};
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

}  // namespace

WineSession::WineSession(std::filesystem::path prefix, std::string display)
    : prefix_(std::move(prefix)), display_(std::move(display)) {}

WineSession::~WineSession() {
  (void)Stop();  // whoever needed to know has called Stop() already
}

bool WineSession::Open(const std::filesystem::path& template_folder,
                       const std::filesystem::path& server_log, std::string& error,
                       std::span<const PortMapping> ports) {
  return CopyPrefix(template_folder, prefix_, error) &&
         (ports.empty() || AddPorts(prefix_, ports, error)) && StartServer(server_log, error);
}

bool WineSession::StartServer(const std::filesystem::path& server_log, std::string& error) {
  const OwnedFd log(open(server_log.c_str(), O_CREAT | O_WRONLY | O_APPEND | O_CLOEXEC, 0644));
  if (log.get() < 0) {
    error = "cannot open " + server_log.string() + ": " + std::strerror(errno);
    return false;
  }
  // The server stays up between the programs of the case, until Stop(); should the test die
  // before that, it goes on its own half a minute after the last program.
  ChildOptions options = Options({"wineserver", "--persistent=30"}, {});
  options.out_fd = log.get();
  options.err_fd = log.get();
  ChildProcess starter;
  if (!starter.Start(options, error)) return false;
  server_started_ = true;
  // The command returns once the server, now in the background, takes connections.
  int exit_code = -1;
  if (starter.WaitForExit(kServerTimeout, exit_code) && exit_code == 0) return true;
  error = "wineserver did not start (exit code " + std::to_string(exit_code) + ")";
  return false;
}

RunResult WineSession::Run(const std::vector<std::string>& command,
                           const std::filesystem::path& cwd,
                           std::chrono::milliseconds timeout) const {
  return RunWithTimeout(Options(Prepend("wine", command), cwd), timeout);
}

bool WineSession::Launch(ChildProcess& process, const std::vector<std::string>& command,
                         const std::filesystem::path& cwd, std::string& error) const {
  return process.Start(Options(Prepend("wine", command), cwd), error);
}

bool WineSession::Stop() {
  if (!server_started_) return true;
  server_started_ = false;
  // -k answers 1 when no server was running any more; only the wait tells that it is gone.
  (void)RunWithTimeout(Options({"wineserver", "-k"}, {}), kServerTimeout);
  const RunResult waited = RunWithTimeout(Options({"wineserver", "-w"}, {}), kServerTimeout);
  return waited.finished && waited.exit_code == 0;
}

ChildOptions WineSession::Options(std::vector<std::string> argv,
                                  const std::filesystem::path& cwd) const {
  ChildOptions options;
  options.argv = std::move(argv);
  options.environment = WineEnvironment(prefix_, display_);
  options.cwd = cwd;
  return options;
}

}  // namespace velmora::testing
