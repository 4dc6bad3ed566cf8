/*
 * Reads and writes the window's settings as text lines of key=value. Saving goes through
 * FormatProductionSettings, loading through ParseProductionSettings and Apply. `kTextFields`
 * serves both ways, so a text setting added there is saved and loaded alike. Parsing starts from
 * the defaults and changes only what it can read: an unknown key, a bad flag or a bad number
 * leaves the settings as they were.
 */
#include "app/production/production_settings.h"

#include <charconv>
#include <cstdio>

#include "files/file_io.h"
#include "files/utf8_path.h"

namespace velmora {
namespace {

// The file can hold a long list of sockets and paths; anything beyond is no settings file.
constexpr std::size_t kLargestSettingsFile = 1024 * 1024;

using TextField = std::string ProductionSettings::*;

// The text settings, in the file's order.
constexpr std::pair<std::string_view, TextField> kTextFields[] = {
    {"code_file", &ProductionSettings::code_file},
    {"format", &ProductionSettings::format},
    {"part", &ProductionSettings::part},
    {"db", &ProductionSettings::db},
    {"log", &ProductionSettings::log},
    {"job", &ProductionSettings::job},
    {"serial_at", &ProductionSettings::serial_at},
    {"serial_format", &ProductionSettings::serial_format},
    {"serial_start", &ProductionSettings::serial_start},
    {"serial_step", &ProductionSettings::serial_step},
    {"serial_end", &ProductionSettings::serial_end},
    {"serial_list", &ProductionSettings::serial_list},
};

// Keeps a value on one line. The backslash is doubled so that a path such as C:\new is written
// C:\\new; written as it stands, its \n would be read back as a line break.
std::string Escaped(std::string_view value) {
  std::string text;
  for (const char c : value) {
    if (c == '\\')
      text += "\\\\";
    else if (c == '\n')
      text += "\\n";
    else if (c == '\r')
      text += "\\r";
    else
      text += c;
  }
  return text;
}

std::string Unescaped(std::string_view value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    const char next = value[++i];
    // Any other character after a backslash stands for itself, which is also how a doubled
    // backslash becomes one again.
    text += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return text;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items)
    text += (text.empty() ? "" : ",") + item;
  return text;
}

// Empty items are dropped: "COM3,,COM5," gives COM3 and COM5.
std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> items;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    if (!item.empty()) items.emplace_back(item);
    // Needed after the last item: npos + 1 wraps to 0, so remove_prefix would take nothing and the
    // loop would not end.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return items;
}

bool ReadFlag(std::string_view value, bool& flag) {
  if (value != "0" && value != "1") return false;
  flag = value == "1";
  return true;
}

// The whole text must be one number within the range, ends included; for 12x, a leading space or a
// value outside the range, `number` keeps what it held.
template <typename Number>
void ReadNumber(std::string_view value, Number& number, Number least, Number most) {
  Number read{};
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), read);
  if (error == std::errc() && end == value.data() + value.size() && read >= least && read <= most)
    number = read;
}

void Apply(std::string_view key, std::string_view value, ProductionSettings& settings) {
  for (const auto& [name, field] : kTextFields) {
    if (key == name) {
      settings.*field = Unescaped(value);
      return;
    }
  }
  if (key == "sockets") settings.sockets = Split(value);
  if (key == "locked") ReadFlag(value, settings.locked);
  if (key == "next_auto") ReadFlag(value, settings.next_auto);
  if (key == "sound") ReadFlag(value, settings.sound);
  if (key == "next_seconds")
    settings.next_seconds = ReadNextSeconds(value).value_or(settings.next_seconds);
  if (key == "width") ReadNumber(value, settings.width, 0, 100000);
  if (key == "height") ReadNumber(value, settings.height, 0, 100000);
}

}  // namespace

std::optional<double> ReadNextSeconds(std::string_view text) {
  // A mark outside the range ReadNumber accepts, so a value still below 0 means nothing was read:
  // 2.5 gives 2.5 and 0 gives 0, but -3 gives none.
  double seconds = -1;
  ReadNumber(text, seconds, 0.0, kMaxNextSeconds);
  if (seconds < 0) return std::nullopt;
  return seconds;
}

std::string NextSecondsText(double seconds) {
  char text[32];
  // %g drops trailing zeros and keeps six significant digits: 2.0 gives 2, 2.5 gives 2.5.
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

std::string FormatProductionSettings(const ProductionSettings& settings) {
  std::string text;
  for (const auto& [name, field] : kTextFields)
    text += std::string(name) + "=" + Escaped(settings.*field) + "\n";
  text += "sockets=" + Joined(settings.sockets) + "\n";
  text += std::string("locked=") + (settings.locked ? "1" : "0") + "\n";
  text += std::string("next_auto=") + (settings.next_auto ? "1" : "0") + "\n";
  text += "next_seconds=" + NextSecondsText(settings.next_seconds) + "\n";
  text += std::string("sound=") + (settings.sound ? "1" : "0") + "\n";
  text += "width=" + std::to_string(settings.width) + "\n";
  text += "height=" + std::to_string(settings.height) + "\n";
  return text;
}

ProductionSettings ParseProductionSettings(std::string_view text) {
  ProductionSettings settings;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its line break; the rest is then taken whole.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on Windows
    // Only the first equals sign parts the line, so job=a=b sets job to a=b.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    Apply(line.substr(0, equals), line.substr(equals + 1), settings);
  }
  return settings;
}

ProductionSettings LoadProductionSettings(const std::filesystem::path& folder) {
  const FileContents file = ReadWholeFile(
      Utf8FromPath(folder / std::string(kProductionSettingsFile)), kLargestSettingsFile);
  // A file that is missing or cannot be read gives the defaults, and the caller is not told.
  if (file.status != ReadStatus::kOk) return {};
  return ParseProductionSettings(
      std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
}

bool SaveProductionSettings(const std::filesystem::path& folder, const ProductionSettings& settings,
                            std::string& error) {
  const std::string path = Utf8FromPath(folder / std::string(kProductionSettingsFile));
  const std::string text = FormatProductionSettings(settings);
  std::error_code failure;
  if (WriteWholeFile(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                     failure))
    return true;
  // `error` is written only on failure: the path, then the system's reason.
  error = path + ": " + failure.message();
  return false;
}

}  // namespace velmora
