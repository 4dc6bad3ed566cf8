/*
 * Runs a PostgreSQL server as a child process on data in a scratch folder. Start finds the
 * installed programs, Launch has initdb make the data, and Serve starts postgres on it and polls
 * until it accepts connections. The process id is the state they share: positive while a server is
 * held, -1 before the first start and after Stop. Launch keeps the program folder and the
 * durability choice in the object, so that StartAgain can call Serve with the same settings, but
 * only after Stop. Clients connect through the socket in the folder with what ConnectionString
 * returns.
 */
#include "support/postgres_server.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace velmora::support {
namespace {

constexpr const char* kRole = "velmora";
constexpr const char* kPort = "5432";  // names the socket's file; nothing listens on TCP

// The newest installed server's programs: /usr/lib/postgresql/VERSION/bin on Debian.
std::filesystem::path ServerPrograms() {
  // With an error code the iterator is simply empty when the folder does not exist, so a machine
  // without a server gives an empty path, not an exception.
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
    if (std::filesystem::exists(entry.path() / "bin" / "postgres")) found.push_back(entry.path());
  }
  if (found.empty()) return {};
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    // Versions compare as numbers, since as text "9" would sort after "16". stoi stops at the
    // first character that is no digit, so "9.6" counts as 9.
    return std::stoi(a.filename().string()) < std::stoi(b.filename().string());
  });
  return found.back() / "bin";
}

struct Account {
  uid_t uid;
  gid_t gid;
};

// Whom the server runs as: ourselves, or "nobody" when we are root.
std::optional<Account> ServerAccount() {
  if (geteuid() != 0) return Account{geteuid(), getegid()};
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) return std::nullopt;
  return Account{nobody->pw_uid, nobody->pw_gid};
}

// Runs `argv` as `account` with its output appended to `log`; returns its pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const Account& account,
            const std::filesystem::path& log) {
  // Built before the fork, because growing a vector allocates and the child may not do that. The
  // pointers borrow from `argv`, which outlives them.
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  // Both the parent and a failed fork (-1) leave here; only the child sees 0.
  if (pid != 0) return pid;
  // The child: only async-signal-safe calls from here to exec.
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  const int in = open("/dev/null", O_RDONLY);
  if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
  // The groups go first, while the process is still root: after setuid it would no longer have the
  // right to change them.
  if (geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0))
    _exit(126);
  // execv does not search PATH, so argv[0] has to be a full path. It returns only on failure, and
  // the parent then sees exit status 127.
  execv(args[0], args.data());
  _exit(127);
}

// Blocks until the process has ended and is reaped. A death by signal gives -1 like a failed wait,
// so 0 means a clean exit and nothing else.
int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::unique_ptr<PostgresServer> PostgresServer::Start(std::string& error, bool durable) {
  const std::filesystem::path bin = ServerPrograms();
  if (bin.empty()) {
    error = "no PostgreSQL server is installed (Debian's package postgresql)";
    return nullptr;
  }
  // The constructor is private, which std::make_unique could not call.
  std::unique_ptr<PostgresServer> server(new PostgresServer());
  if (!server->folder_.Made()) {
    error = "no temporary folder";
    return nullptr;
  }
  if (!server->Launch(bin, durable, error)) return nullptr;
  return server;
}

bool PostgresServer::Launch(const std::filesystem::path& bin, bool durable, std::string& error) {
  const std::optional<Account> account = ServerAccount();
  if (!account) {
    error = "there is no user 'nobody' to run the server as";
    return false;
  }
  const std::filesystem::path& folder = folder_.path();
  // Under root the folder belongs to root, and "nobody" could make neither the data nor the socket
  // in it. Otherwise this hands the folder to the user who has it already.
  if (chown(folder.c_str(), account->uid, account->gid) != 0) {
    error = "cannot hand " + folder.string() + " to the server's user";
    return false;
  }
  const std::filesystem::path data = folder / "data";
  const std::filesystem::path log = folder / "server.log";
  const pid_t init = Spawn({(bin / "initdb").string(), "-D", data.string(), "-U", kRole, "-A",
                            "trust", "-E", "UTF8", "--locale=C", "-N"},
                           *account, log);
  if (init < 0 || WaitFor(init) != 0) {
    error = "initdb failed (see " + log.string() + ")";
    return false;
  }
  // Kept only once initdb has succeeded, because Serve reads both.
  bin_ = bin;
  durable_ = durable;
  return Serve(error);
}

bool PostgresServer::Serve(std::string& error) {
  const std::optional<Account> account = ServerAccount();
  if (!account) {
    error = "there is no user 'nobody' to run the server as";
    return false;
  }
  const std::filesystem::path& folder = folder_.path();
  // An empty listen_addresses turns TCP off and -k puts the socket into the scratch folder, so
  // several servers can use the same port number side by side.
  pid_ = Spawn({(bin_ / "postgres").string(), "-D", (folder / "data").string(), "-k",
                folder.string(), "-p", kPort, "-c", "listen_addresses=", "-c", "max_connections=60",
                "-c", std::string("fsync=") + (durable_ ? "on" : "off")},
               *account, folder / "server.log");
  // Only a failed fork shows here. A program that cannot be executed ends its process, which
  // AwaitReady notices.
  if (pid_ < 0) {
    error = "the server could not be started";
    return false;
  }
  return AwaitReady(error);
}

bool PostgresServer::StartAgain(std::string& error) {
  if (pid_ > 0) {
    error = "the server runs";
    return false;
  }
  return Serve(error);
}

bool PostgresServer::AwaitReady(std::string& error) const {
  const std::string conninfo = ConnectionString("postgres");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    // Asks about the database "postgres", which initdb always makes.
    if (PQping(conninfo.c_str()) == PQPING_OK) return true;
    int status = 0;
    // Without this look at the process, a server that fails at once would cost the full 30
    // seconds.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      error =
          "the server ended at its start (see " + (folder_.path() / "server.log").string() + ")";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  error = "the server did not accept connections within 30 s";
  return false;
}

// The body runs before the members are destroyed, so the server has ended before its folder is
// removed.
PostgresServer::~PostgresServer() {
  Stop();
}

void PostgresServer::Stop() {
  // Makes a second call harmless, such as the destructor's after an explicit Stop.
  if (pid_ <= 0) return;
  kill(pid_, SIGINT);  // a fast shutdown: the sessions are ended, nothing is kept
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  // With WNOHANG the result is 0 while the server still runs. After 20 seconds SIGKILL ends it,
  // and the blocking wait reaps it.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
}

std::string PostgresServer::ConnectionString(const std::string& database) const {
  // libpq takes a host that begins with a slash as the folder of a Unix socket.
  return "host=" + folder_.path().string() + " port=" + kPort + " user=" + kRole +
         " dbname=" + database;
}

bool PostgresServer::CreateDatabase(const std::string& name, std::string& error) const {
  PGconn* connection = PQconnectdb(ConnectionString("postgres").c_str());
  // The quotes keep the name's case, which PostgreSQL would otherwise fold to lower case.
  const std::string statement = "CREATE DATABASE \"" + name + "\"";
  PGresult* result =
      PQstatus(connection) == CONNECTION_OK ? PQexec(connection, statement.c_str()) : nullptr;
  const bool made = result && PQresultStatus(result) == PGRES_COMMAND_OK;
  // Copied before PQfinish, which frees the message with the connection. The result may be null
  // here, and PQclear accepts that.
  if (!made) error = PQerrorMessage(connection);
  PQclear(result);
  PQfinish(connection);
  return made;
}

}  // namespace velmora::support
