#pragma once

namespace velmora::cli {

// The process exit codes. Each command returns one of them, and main() returns what the command
// returned (or kExitUsage when the command line could not be parsed).
inline constexpr int kExitOk = 0;       // done; after an update, the pass box was shown
inline constexpr int kExitFailure = 1;  // an error box (or what stands for one) was shown
inline constexpr int kExitUsage = 2;    // the command line itself was wrong

}  // namespace velmora::cli
