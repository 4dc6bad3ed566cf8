#pragma once

#include <string>

namespace velmora {

// The name of this machine, as records call the station that programmed a chip; "unknown"
// when the system does not say.
[[nodiscard]] std::string StationName();

}  // namespace velmora
