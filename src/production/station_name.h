#pragma once

#include <string>

namespace velmora {

// The name of this machine, as records call the station that programmed a chip; "unknown"
// when the system does not say.
[[nodiscard]] std::string StationName();

// The name of the account that runs this program, as a job's record names its user; "unknown"
// when the system does not say.
[[nodiscard]] std::string UserName();

}  // namespace velmora
