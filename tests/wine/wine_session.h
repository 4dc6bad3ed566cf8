#pragma once

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "child_process.h"
#include "program_run.h"
#include "wine_prefix.h"

namespace velmora::testing {

// One case's Wine: a prefix of its own, copied from the template, its server, and the Windows
// programs run in it. Stop() (or the object going) ends every process of the prefix.
class WineSession {
 public:
  // Programs show their windows on X display `display` ("" for none).
  WineSession(std::filesystem::path prefix, std::string display);
  ~WineSession();
  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;

  // Copies the template into the prefix and starts the prefix's server before any program, so
  // that the server and the services it starts write to `server_log` rather than keeping the
  // output of the first program run.
  // `ports` maps more COM names than the template's COM1.
  [[nodiscard]] bool Open(const std::filesystem::path& template_folder,
                          const std::filesystem::path& server_log, std::string& error,
                          std::span<const PortMapping> ports = {});

  // Runs `command` (a Windows program and its arguments) under wine in `cwd` to its end, or
  // kills it after `timeout`.
  [[nodiscard]] RunResult Run(const std::vector<std::string>& command,
                              const std::filesystem::path& cwd,
                              std::chrono::milliseconds timeout) const;
  // Starts `command` under wine in `cwd` and returns at once.
  [[nodiscard]] bool Launch(ChildProcess& process, const std::vector<std::string>& command,
                            const std::filesystem::path& cwd, std::string& error) const;

  // Ends every process of the prefix and its server (wineserver -k); true once the server is
  // gone within a bounded time, or when none was started.
  [[nodiscard]] bool Stop();

 private:
  [[nodiscard]] ChildOptions Options(std::vector<std::string> argv,
                                     const std::filesystem::path& cwd) const;
  [[nodiscard]] bool StartServer(const std::filesystem::path& server_log, std::string& error);

  std::filesystem::path prefix_;
  std::string display_;
  bool server_started_ = false;
};

}  // namespace velmora::testing
