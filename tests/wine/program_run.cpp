/*
 * Runs a child with its output going to two memory files, waits for it up to the limit, then
 * gathers everything into one RunResult; an early return leaves the reason in its error.
 */
#include "program_run.h"

#include "memory_file.h"

namespace velmora::testing {

RunResult RunWithTimeout(ChildOptions options, std::chrono::milliseconds timeout) {
  RunResult result;
  const MemoryFile out, err;
  if (out.fd() < 0 || err.fd() < 0) {
    result.error = "cannot make the output files";
    return result;
  }
  options.out_fd = out.fd();
  options.err_fd = err.fd();
  ChildProcess process;
  result.started = process.Start(options, result.error);
  if (!result.started) return result;
  result.finished = process.WaitForExit(timeout, result.exit_code);
  if (!result.finished) {
    process.Kill();
    result.error = options.argv[0] + " did not end within " + std::to_string(timeout.count()) +
                   " ms and was killed";
  }
  // Read after a kill too, so a run that timed out still shows what it had printed.
  result.out = out.Text();
  result.err = err.Text();
  return result;
}

std::string Describe(const RunResult& result) {
  std::string text = result.error.empty() ? "" : result.error + "\n";
  text += "exit code " + std::to_string(result.exit_code) + "\n";
  text += "stdout:\n" + result.out + "\nstderr:\n" + result.err;
  return text;
}

}  // namespace velmora::testing
