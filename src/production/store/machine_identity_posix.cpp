/*
 * Identifies the machine by the first listed file whose first line holds more than blanks, else by
 * its host name; an empty result means that failed too.
 */
#include <limits.h>
#include <unistd.h>

#include <array>
#include <fstream>

#include "production/store/machine_identity.h"

namespace velmora {
namespace {

std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
}

std::string HostName() {
  std::array<char, HOST_NAME_MAX + 1> name{};
  // The last byte is held back and stays zero, so a name that gethostname cuts short without
  // ending it still ends here.
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

}  // namespace

std::string MachineIdentity() {
  return MachineIdentityFrom({"/etc/machine-id", "/var/lib/dbus/machine-id"});
}

std::string MachineIdentityFrom(const std::vector<std::filesystem::path>& files) {
  for (const std::filesystem::path& file : files) {
    std::string line = FirstLine(file);
    if (!line.empty()) return line;
  }
  return HostName();
}

}  // namespace velmora
