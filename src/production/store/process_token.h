#pragma once

#include <string>
#include <string_view>

namespace velmora {

// A text that names this process on this host for as long as it runs and names no other
// process after it: the boot, the process id and the moment the process started. A station
// keeps it beside the numbers it reserves, so that another station on the same host can tell
// that it has died (killed, or the host restarted) and give its numbers back.
[[nodiscard]] std::string ThisProcessToken();

// Whether the process that `token` names still runs on this host.
[[nodiscard]] bool ProcessRuns(std::string_view token);

}  // namespace velmora
