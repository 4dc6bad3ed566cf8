#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "production/station_name.h"

namespace velmora {

std::string StationName() {
  char name[HOST_NAME_MAX + 1] = {};
  // A name that fills the buffer may come without its terminating zero.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
  return name;
}

std::string UserName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return "unknown";
  return entry.pw_name;
}

}  // namespace velmora
