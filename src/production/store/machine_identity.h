#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora {

// A name that tells this host apart from every other that shares a database: the system's
// machine id (Linux: /etc/machine-id, else D-Bus's copy of it; Windows: the MachineGuid the
// system writes at its installation), else the host's name. Empty only when none can be read.
[[nodiscard]] std::string MachineIdentity();

#ifndef _WIN32
// The first line of the first of `files` that has one that is not blank, else the host's name.
[[nodiscard]] std::string MachineIdentityFrom(const std::vector<std::filesystem::path>& files);
#endif

}  // namespace velmora
