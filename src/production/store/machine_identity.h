#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora {

// A name that tells this host apart from every other that shares a database: the system's
// machine id (/etc/machine-id, else D-Bus's copy of it), else the host's name. Empty only when
// none of them can be read.
[[nodiscard]] std::string MachineIdentity();

// The first line of the first of `files` that has one that is not blank, else the host's name.
[[nodiscard]] std::string MachineIdentityFrom(const std::vector<std::filesystem::path>& files);

}  // namespace velmora
