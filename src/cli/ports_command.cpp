#include "cli/ports_command.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/port_probe.h"
#include "app/utf8_path.h"
#include "cli/exit_codes.h"
#include "serial/com_device.h"

namespace velmora::cli {
namespace {

// The device behind a path, links followed (ports/COM1 shows as /dev/pts/3); the path itself
// when it cannot be resolved.
std::string ResolvedDevice(const std::string& path) {
  std::error_code error;
  const std::filesystem::path device = std::filesystem::canonical(PathFromUtf8(path), error);
  return error ? path : Utf8FromPath(device);
}

}  // namespace

CLI::App* PortsCommand::Register(CLI::App& app) {
  return app.add_subcommand("ports", "List the serial ports that can be opened now");
}

int PortsCommand::Run() {
  // The working directory is the settings folder: relative paths are resolved against it.
  const ComPortMapper mapper(".", SystemDeviceTable());
  const ComPortList list = EnumerateComPorts(mapper);
  for (std::size_t row = 0; row < list.Count(); ++row) {
    const ComPortName& name = list.rows[row];
    const std::string device = ResolvedDevice(mapper.DevicePath(name).value_or(std::string()));
    const std::string_view shown = name.Shown();
    std::printf("%-6.*s %s\n", static_cast<int>(shown.size()), shown.data(), device.c_str());
  }
  return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

}  // namespace velmora::cli
