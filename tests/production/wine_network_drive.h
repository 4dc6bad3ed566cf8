#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace velmora::testing {

// A drive letter from `first` to `last` that names no drive of this system now, picked at
// random among those: the tests of other builds share the system (Wine's prefix). None when
// every one is taken.
[[nodiscard]] std::optional<wchar_t> FreeDriveLetter(wchar_t first, wchar_t last);

// A drive that Wine takes for a network drive, on a folder of the host, while the object lives.
// Wine keeps a drive's letter, folder and type in its mount manager, which reads them from the
// prefix (dosdevices\x:, HKLM\Software\Wine\Drives "x:"="network") once, when it starts; a
// program tells it of a drive at any time as winecfg does, through the mount manager's own
// control code. The prefix is shared: the drive is defined on a free letter from N: to Y:, and
// removed again.
class WineNetworkDrive {
 public:
  // None, with why in `why_not`, when this is not Wine (Windows has no such call) or Wine
  // refuses the drive.
  [[nodiscard]] static std::unique_ptr<WineNetworkDrive> Define(const std::filesystem::path& folder,
                                                                std::string& why_not);
  ~WineNetworkDrive();
  WineNetworkDrive(const WineNetworkDrive&) = delete;
  WineNetworkDrive& operator=(const WineNetworkDrive&) = delete;

  // "X:\".
  [[nodiscard]] std::string Root() const;

 private:
  explicit WineNetworkDrive(wchar_t letter) : letter_(letter) {}

  wchar_t letter_;
};

}  // namespace velmora::testing
