/*
 * Prints command-line errors and settles the exit status: a signal outranks everything, and failed
 * output replaces only a success.
 */
#include <cstdio>

#include "app/process_signals.h"
#include "cli/exit_codes.h"

namespace velmora::cli {

int UsageError(const char* command, const std::string& message) {
  std::fprintf(stderr, "velmora-cli %s: %s\nRun with --help for more information.\n", command,
               message.c_str());
  return kExitUsage;
}

int ExitStatus(int command_code, const StopRequest& stop) {
  // Buffered text may fail only when it is written out, so the flush comes before the ferror()
  // checks.
  const bool flushed = std::fflush(stdout) == 0;
  if (stop.Requested()) return ExitStatusForSignal(stop.Cause());
  const bool output_failed = !flushed || std::ferror(stdout) != 0 || std::ferror(stderr) != 0;
  if (command_code == kExitOk && output_failed) return kExitOutputFailed;
  return command_code;
}

}  // namespace velmora::cli
