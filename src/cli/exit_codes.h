#pragma once

#include <string>

#include "isp/stop_request.h"

namespace velmora::cli {

// The process exit codes. Each command returns one of the first three; ExitStatus() turns that
// into the status the process ends with.
inline constexpr int kExitOk = 0;       // done; after an update, the pass box was shown
inline constexpr int kExitFailure = 1;  // an error box (or what stands for one) was shown
inline constexpr int kExitUsage = 2;    // the command line itself was wrong
// The command did its work, but what it had to say could not all be written (a closed pipe,
// a full disk): whoever reads the output must not take its silence for the whole story.
inline constexpr int kExitOutputFailed = 3;

// Says what is wrong with the command line of `command` ("update") on stderr, with the hint to
// --help, and gives kExitUsage.
int UsageError(const char* command, const std::string& message);

// The one place that decides how the process ends, given the command's own code:
//   - a signal that asked the program to end (`stop`) wins: 128 + its number, as a shell
//     reports a process that the signal ended;
//   - a command that did its work but could not write all of its output: kExitOutputFailed;
//   - otherwise the command's code.
// Flushes the standard output first, so that a failure there counts too.
[[nodiscard]] int ExitStatus(int command_code, const StopRequest& stop);

}  // namespace velmora::cli
