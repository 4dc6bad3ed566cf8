#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// What the production window remembers from one job to the next: the job panel as the
// technician left it, and the window's size.
struct ProductionSettings {
  std::string code_file;             // UTF-8
  std::string format = "auto";       // auto, hex or bin, as the console's --format
  std::string part;                  // "KX111"; empty: the part of the last update
  std::vector<std::string> sockets;  // the checked ports, in order: "COM1", "COM2"
  std::string db;                    // as --db; empty: the default database
  std::string log;                   // as --log; empty: none
  // The numbering rule, as the console's options take it; an empty job: no numbers.
  std::string job;
  std::string serial_at;
  std::string serial_format;
  std::string serial_start;
  std::string serial_step;
  std::string serial_end;
  std::string serial_list;
  bool locked = false;     // "Lock settings": only Start and Stop
  bool next_auto = false;  // "Start the next round after S s"
  double next_seconds = 5;
  bool sound = true;
  int width = 0;  // 0: the window's own size
  int height = 0;

  friend bool operator==(const ProductionSettings&, const ProductionSettings&) = default;
};

// The seconds between rounds, as the file and a window's field hold them: 0 to an hour, "%g".
inline constexpr double kMaxNextSeconds = 3600;
[[nodiscard]] std::optional<double> ReadNextSeconds(std::string_view text);
[[nodiscard]] std::string NextSecondsText(double seconds);

// The settings file's name, beside ComPort.LOG and GUI.LOG.
inline constexpr std::string_view kProductionSettingsFile = "Production.ini";

// key=value lines, one a setting, in a fixed order. Backslashes, line breaks and carriage
// returns in a value are written as \\, \n and \r, so that any file name makes one line.
[[nodiscard]] std::string FormatProductionSettings(const ProductionSettings& settings);
// The settings a text holds; a key that is unknown or a value that cannot be read leaves the
// setting at its default (a file from a newer version, or edited by hand, still opens).
[[nodiscard]] ProductionSettings ParseProductionSettings(std::string_view text);

// The file in `folder`: defaults when there is none or it cannot be read.
[[nodiscard]] ProductionSettings LoadProductionSettings(const std::filesystem::path& folder);
// Written as the other settings files are: a temporary file, then a rename. False, with the
// system's reason in `error`, when that fails; the old file is then as it was.
[[nodiscard]] bool SaveProductionSettings(const std::filesystem::path& folder,
                                          const ProductionSettings& settings, std::string& error);

}  // namespace velmora
