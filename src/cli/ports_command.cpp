#include "cli/ports_command.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/held_ports.h"
#include "app/pinned_ports.h"
#include "app/port_probe.h"
#include "cli/exit_codes.h"
#include "files/utf8_path.h"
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

bool IsHeld(const std::vector<HeldPort>& held, const ComPortName& name) {
  for (const HeldPort& port : held)
    if (port.name == name) return true;
  return false;
}

// Whether a pin leads to an adapter's stable name (a by-id or by-path entry, as ports learn
// makes them), rather than straight to a device or anything else.
bool NamesAnAdapter(const PinnedPort& pin) {
  const std::filesystem::path folder = pin.target.parent_path().filename();
  return folder == "by-id" || folder == "by-path";
}

// The adapter a pinned socket's link names, after its device; nothing for a port without a pin
// to an adapter.
std::string AdapterNote(const std::vector<PinnedPort>& pins, const ComPortName& name) {
  for (const PinnedPort& pin : pins)
    if (pin.name == name && NamesAnAdapter(pin)) return "   " + AdapterName(pin);
  return {};
}

bool IsListed(const ComPortList& list, const std::vector<HeldPort>& held, const ComPortName& name) {
  for (std::size_t row = 0; row < list.Count(); ++row)
    if (list.rows[row] == name) return true;
  return IsHeld(held, name);
}

void PrintRow(const ComPortName& name, const std::string& device, const std::string& note) {
  const std::string_view shown = name.Shown();
  std::printf("%-6.*s %s%s\n", static_cast<int>(shown.size()), shown.data(),
              ResolvedDevice(device).c_str(), note.c_str());
}

}  // namespace

CLI::App* PortsCommand::Register(CLI::App& app) {
  CLI::App* ports = app.add_subcommand("ports", "List the serial ports that can be opened now");
  learn_ = ports->add_subcommand(
      "learn", "Pin each socket of a fixture to its adapter: plug them in one by one as asked");
  learn_->add_option("--from", learn_options_.from, "The first socket's port number (COMn)")
      ->check(CLI::Range(kFirstComPort, kLastComPort));
  learn_->add_flag("--replace", learn_options_.replace,
                   "Learn sockets that are pinned already again, replacing their links");
  // Where udev's by-id and by-path folders are: tests plug their own adapters there.
  learn_options_.serial_folder = kSystemSerialFolder;
  learn_->add_option("--serial-folder", learn_options_.serial_folder)->group("");
  return ports;
}

int PortsCommand::Run() {
  if (learn_->parsed()) return RunPortsLearn(learn_options_, stop_);
  // The working directory is the settings folder: relative paths are resolved against it.
  const ComPortMapper mapper(".", SystemDeviceTable());
  const ComPortList list = EnumerateComPorts(mapper);
  const std::vector<HeldPort> held = FindHeldPorts(mapper);
  const std::vector<PinnedPort> pins = ReadPinnedPorts(PathFromUtf8(".") / kPortsFolderName);
  // 1. The ports that are free, as the window lists them.
  for (std::size_t row = 0; row < list.Count(); ++row) {
    const ComPortName& name = list.rows[row];
    if (IsHeld(held, name)) continue;
    PrintRow(name, mapper.DevicePath(name).value_or(std::string()), AdapterNote(pins, name));
  }
  // 2. Then those that other programs hold, with who holds them: a run on one of them fails,
  //    or its holder takes the chip's replies.
  for (const HeldPort& port : held)
    PrintRow(port.name, port.device,
             AdapterNote(pins, port.name) + "   held by " + DescribeHolders(port.holders));
  // 3. Last the sockets whose adapters are not plugged in, so a missing one shows by name.
  for (const PinnedPort& pin : pins) {
    if (!NamesAnAdapter(pin) || IsListed(list, held, pin.name)) continue;
    const std::string_view shown = pin.name.Shown();
    std::printf("%-6.*s (not plugged in)%s\n", static_cast<int>(shown.size()), shown.data(),
                AdapterNote(pins, pin.name).c_str());
  }
  return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

}  // namespace velmora::cli
