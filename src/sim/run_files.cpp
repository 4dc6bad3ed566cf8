/*
 * Saves a run's image or transcript through one shared writer, and derives per-chip file names.
 */
#include "sim/run_files.h"

#include <fstream>

#include "sim/trace_format.h"

namespace velmora::sim {
namespace {

[[nodiscard]] bool WriteWhole(const std::filesystem::path& path, const char* data, std::size_t size,
                              std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
  // Closing flushes, so checking afterwards catches a failed open, write or flush alike.
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

bool WriteImageFile(const std::filesystem::path& path, const RunReport& run, std::string& error) {
  return WriteWhole(path, reinterpret_cast<const char*>(run.image.data()), run.image.size(), error);
}

bool WriteTraceFile(const std::filesystem::path& path, const RunReport& run, std::string& error) {
  const std::string text = FormatTrace(run.transcript);
  return WriteWhole(path, text.data(), text.size(), error);
}

// Only the last extension is split off: out/run.tar.gz for COM2 becomes out/run.tar-COM2.gz, and
// the folder is kept.
std::filesystem::path ChipFilePath(const std::filesystem::path& path, std::string_view chip) {
  return path.parent_path() /
         (path.stem().string() + "-" + std::string(chip) + path.extension().string());
}

}  // namespace velmora::sim
