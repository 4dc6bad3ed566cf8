/*
 * Turns transcripts into text and back, one entry a line. Reading takes the text line by line,
 * skips blank lines and comments, splits the rest into fields and checks each field in turn. The
 * first line that fails ends the reading with its number and the reason.
 */
#include "sim/trace_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace velmora::sim {
namespace {

// Runs of spaces, tabs and carriage returns separate fields, so a line that ends in CR LF reads
// like one that ends in LF. The views point into `line` and are valid only as long as its text is.
[[nodiscard]] std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string_view::npos) break;
    // Without a separator after the last field the search gives npos, the largest size_t, which
    // min() cuts to the line's length.
    const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
    fields.push_back(line.substr(start, end - start));
    at = end;
  }
  return fields;
}

template <typename Number>
[[nodiscard]] bool ParseNumber(std::string_view text, int base, Number& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // The whole field must be the number: "12x" parses as 12 but stops before the x, so it is
  // refused, as is a value too large for the type.
  return !text.empty() && error == std::errc{} && stop == end;
}

[[nodiscard]] bool ParseDirection(std::string_view text, Direction& direction) {
  if (text != ">" && text != "<") return false;
  direction = text == ">" ? Direction::kToChip : Direction::kToHost;
  return true;
}

// One line that holds an entry; the reason when it does not.
[[nodiscard]] bool ParseEntry(std::string_view line, TraceEntry& entry, std::string& why) {
  const std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() != 4) {
    why = "expected 4 fields (direction time byte baud), found " + std::to_string(fields.size());
    return false;
  }
  if (!ParseDirection(fields[0], entry.direction)) {
    why = "direction must be '>' or '<'";
    return false;
  }
  if (!ParseNumber(fields[1], 10, entry.time_us) || entry.time_us < 0) {
    why = "time must be a whole number of microseconds";
    return false;
  }
  // The length check refuses "7" and "073", which would parse; two hex digits at most make FF,
  // which fits the byte.
  if (fields[2].size() != 2 || !ParseNumber(fields[2], 16, entry.value)) {
    why = "byte must be two hex digits";
    return false;
  }
  if (!ParseNumber(fields[3], 10, entry.baud)) {
    why = "baud must be a whole number";
    return false;
  }
  return true;
}

[[nodiscard]] bool IsBlankOrComment(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  return first == std::string_view::npos || line[first] == '#';
}

}  // namespace

std::string FormatTraceLine(const TraceEntry& entry) {
  // The longest line takes 36 characters (a 20-character time, a 10-digit rate, the byte, the
  // direction and three spaces), so nothing is cut off.
  char line[64];
  std::snprintf(line, sizeof line, "%c %lld %02X %u",
                entry.direction == Direction::kToChip ? '>' : '<',
                static_cast<long long>(entry.time_us), static_cast<unsigned>(entry.value),
                static_cast<unsigned>(entry.baud));
  return line;
}

std::string FormatTrace(const Transcript& transcript) {
  std::string text;
  text.reserve(transcript.size() * 20);
  for (const TraceEntry& entry : transcript)
    text += FormatTraceLine(entry) + "\n";
  return text;
}

bool ParseTrace(std::string_view text, Transcript& transcript, std::string& error) {
  Transcript parsed;
  std::size_t line_number = 0;
  while (!text.empty()) {
    // Skipped lines count too, so the number in an error matches the line in the file.
    ++line_number;
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    // Drops the line with its newline; a last line without one has end equal to the size, and the
    // min() keeps the cut within the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (IsBlankOrComment(line)) continue;
    TraceEntry entry;
    std::string why;
    if (!ParseEntry(line, entry, why)) {
      error = "line " + std::to_string(line_number) + ": " + why;
      return false;
    }
    parsed.push_back(entry);
  }
  transcript = std::move(parsed);
  return true;
}

}  // namespace velmora::sim
