#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/scratch_folder.h"

// A PostgreSQL server of a test's own, without a test framework (the benchmarks use it too).
namespace velmora::support {

// Made with initdb in a temporary folder and listening only on a Unix socket in that folder;
// stopped and removed with the folder when the object goes. A server refuses to run as root,
// so under root (as CI runs) it runs as the unprivileged user "nobody". Its one role,
// "velmora", is a superuser that local connections need no password for.
class PostgresServer {
 public:
  // None, with why in `error`, when no server is installed or it does not start. `durable`:
  // whether commits wait for the disk (a benchmark's figures), else not (quicker tests).
  [[nodiscard]] static std::unique_ptr<PostgresServer> Start(std::string& error,
                                                             bool durable = false);
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // libpq's key=value connection string for `database` on this server.
  [[nodiscard]] std::string ConnectionString(const std::string& database) const;
  // Makes a new, empty database; false, with why in `error`, when it could not.
  [[nodiscard]] bool CreateDatabase(const std::string& name, std::string& error) const;

  // Stops the server at once (a fast shutdown: its sessions end, what was committed stays).
  void Stop();
  // Starts the stopped server again on the same data; false, with why, when it does not.
  [[nodiscard]] bool StartAgain(std::string& error);

 private:
  PostgresServer() = default;
  [[nodiscard]] bool Launch(const std::filesystem::path& bin, bool durable, std::string& error);
  // Runs the server on the data made; false, with why, when it does not accept connections.
  [[nodiscard]] bool Serve(std::string& error);
  [[nodiscard]] bool AwaitReady(std::string& error) const;

  ScratchFolder folder_{"velmora-pg-"};
  pid_t pid_ = -1;
  std::filesystem::path bin_;
  bool durable_ = false;
};

}  // namespace velmora::support
