#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace velmora::testing {

// Where the simulated chip's link stands in each test process's private /dev (see
// private_devices.h): the same path in every process, so that the prefix's registry names it
// once for all of them as the device of COM1.
inline constexpr std::string_view kChipLinkPath = "/dev/velmora/COM1";

// A COM name of a prefix and the device it stands for.
struct PortMapping {
  std::string name;  // "COM2"
  std::string device;
};

// Makes the prefix that every case copies, at `folder`, unless one that the same Wine made with
// the same settings is there already: wineboot takes seconds, a copy a fraction of one. Its
// registry maps COM1 to kChipLinkPath and lets Wine frame its own windows, since no window
// manager runs on the tests' display. A lock beside it keeps other test programs from making
// it at the same time. Call it from inside the private /dev.
[[nodiscard]] bool EnsurePrefixTemplate(const std::filesystem::path& folder, std::string& error);

// A fresh prefix at `to` (which must not exist yet), copied from the template at `from`.
[[nodiscard]] bool CopyPrefix(const std::filesystem::path& from, const std::filesystem::path& to,
                              std::string& error);

// Maps more COM names in a prefix whose server has not started yet: Wine reads its ports once,
// when the server's services start. Only a case that serves those devices adds them, since
// Wine opens a name mapped to a missing device all the same.
[[nodiscard]] bool AddPorts(const std::filesystem::path& prefix, std::span<const PortMapping> ports,
                            std::string& error);

}  // namespace velmora::testing
