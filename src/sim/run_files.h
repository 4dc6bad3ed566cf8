#pragma once

#include <filesystem>
#include <string>

#include "sim/run_report.h"

namespace velmora::sim {

// Writes a run's image as raw bytes, or its transcript in the trace format, replacing the file.
[[nodiscard]] bool WriteImageFile(const std::filesystem::path& path, const RunReport& run,
                                  std::string& error);
[[nodiscard]] bool WriteTraceFile(const std::filesystem::path& path, const RunReport& run,
                                  std::string& error);

}  // namespace velmora::sim
