#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "serial/com_port_name.h"

namespace velmora {

// The folders where udev names serial adapters for good: by-id (from the adapter's own serial
// number) and by-path (from the USB port it is plugged into).
struct AdapterFolders {
  std::filesystem::path by_id;
  std::filesystem::path by_path;
};

// /dev/serial/by-id and /dev/serial/by-path below `serial_folder` (/dev/serial on a station;
// a test's own folder in tests).
[[nodiscard]] AdapterFolders AdapterFoldersIn(const std::filesystem::path& serial_folder);
inline constexpr const char* kSystemSerialFolder = "/dev/serial";

// One adapter that is plugged in now.
struct Adapter {
  std::string device;             // what it is (/dev/ttyUSB0; \\.\COM7 on Windows)
  std::filesystem::path stable;   // its name for good; empty where nothing is linked
  bool tied_to_usb_port = false;  // only by-path names it: it has no serial number
};

// The adapters that the folders name, one per device, by-id preferred.
[[nodiscard]] std::vector<Adapter> ListAdapters(const AdapterFolders& folders);

// Learns which adapter belongs to which socket, one socket at a time, as the operator plugs
// them in. Front-end free: the console and the windows call Begin for a socket, then Poll
// until something happens, and show what it says. Nothing here waits.
//
// The folders are polled rather than watched with inotify: /dev/serial/by-id does not exist
// until the first adapter is plugged in (a watch needs a folder), udev makes the by-id link a
// moment after the device, and a look every tenth of a second costs nothing beside an operator.
class SocketLearner {
 public:
  enum class Event {
    kNothing,    // no new adapter yet
    kLearned,    // ports/COMn now links to the adapter (or, without links, it was seen)
    kReplaced,   // as kLearned, over the socket's old link
    kTaken,      // the adapter belongs to another socket already: refused, still waiting
    kUnplugged,  // an adapter that was plugged in has gone: plugged in again, it counts as new
    kFailed,     // the link could not be made: `detail` says why
  };
  struct Step {
    Event event = Event::kNothing;
    Adapter adapter;
    ComPortName owner{};  // kTaken: the socket that has the adapter
    std::string detail;   // kFailed: the system's reason
  };

  // Pins into `ports_folder` the adapters that `list` reports (ListAdapters on Linux). With
  // `link` false no link is made: a learned adapter is only named (Windows, where the system
  // gives each adapter its own number).
  SocketLearner(std::filesystem::path ports_folder, std::function<std::vector<Adapter>()> list,
                bool link = true);

  // Where the socket already has a pin: its target, so a front end can keep it unless the
  // operator asked to replace old links.
  [[nodiscard]] std::optional<std::filesystem::path> PinOf(const ComPortName& socket) const;

  // Starts waiting for `socket`'s adapter: the adapters plugged in now are not it.
  void Begin(const ComPortName& socket);

  // Looks once for an adapter that appeared since Begin (or since it was last unplugged).
  [[nodiscard]] Step Poll();

 private:
  [[nodiscard]] Step Pin(const Adapter& adapter);
  [[nodiscard]] bool Settled(const Adapter& adapter);

  std::filesystem::path ports_folder_;
  std::function<std::vector<Adapter>()> list_;
  bool link_;
  ComPortName socket_{};
  std::map<std::string, Adapter> known_;  // by device: present since Begin, and those refused
  std::optional<std::pair<std::string, std::chrono::steady_clock::time_point>> waiting_;
};

// How long a device named only by-path is given for its by-id name to appear, as udev makes
// the two links one after the other.
inline constexpr std::chrono::milliseconds kByIdSettleMs{500};

}  // namespace velmora
