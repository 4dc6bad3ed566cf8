#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "sim/run_report.h"

namespace velmora::sim {

// Writes a run's image as raw bytes, or its transcript in the trace format, replacing the file.
[[nodiscard]] bool WriteImageFile(const std::filesystem::path& path, const RunReport& run,
                                  std::string& error);
[[nodiscard]] bool WriteTraceFile(const std::filesystem::path& path, const RunReport& run,
                                  std::string& error);

// The file of one chip of a fixture: `path` with the chip's name before the extension
// (image.bin -> image-COM2.bin, trace -> trace-COM2).
[[nodiscard]] std::filesystem::path ChipFilePath(const std::filesystem::path& path,
                                                 std::string_view chip);

}  // namespace velmora::sim
