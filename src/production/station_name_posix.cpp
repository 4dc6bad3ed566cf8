#include <unistd.h>

#include <climits>

#include "production/station_name.h"

namespace velmora {

std::string StationName() {
  char name[HOST_NAME_MAX + 1] = {};
  // A name that fills the buffer may come without its terminating zero.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
  return name;
}

}  // namespace velmora
