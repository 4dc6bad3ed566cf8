#include "support/run_process.h"

#include "support/background_process.h"

namespace velmora::testing {

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                         ErrorOutput error_output) {
  BackgroundProcess process(
      argv, cwd, OutputSink::kCollected,
      error_output == ErrorOutput::kTerminal ? OutputSink::kTerminal : OutputSink::kCollected);
  // The test's own time-out ends a program that hangs; this one only has to be longer.
  return process.Wait(std::chrono::hours(1));
}

}  // namespace velmora::testing
