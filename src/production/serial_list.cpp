/*
 * Reads a text of hex values, one a line, into byte vectors in the order of the lines. Each line
 * is cut off, trimmed and, unless blank or a comment, converted by ValueBytes. The first bad or
 * repeated value ends the parse with its line number, so a caller never gets part of a list.
 */
#include "production/serial_list.h"

#include <set>

namespace velmora {
namespace {

std::optional<std::uint8_t> HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

// Dropping '\r' as well lets files with Windows line ends parse.
std::string_view Trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The bytes of one value; none when a character is neither a hex digit nor a separator between
// two bytes, or a byte lacks its second digit.
std::optional<std::vector<std::uint8_t>> ValueBytes(std::string_view value) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < value.size();) {
    // A separator is skipped only after a first byte and before the end, so ":00" and "00:" fall
    // through to HexDigit and are refused. Separators are optional: "001A" and "00:1A" give the
    // same bytes.
    if ((value[i] == ':' || value[i] == '-') && !bytes.empty() && i + 1 < value.size()) {
      ++i;
      continue;
    }
    const std::optional<std::uint8_t> high = HexDigit(value[i]);
    const std::optional<std::uint8_t> low =
        i + 1 < value.size() ? HexDigit(value[i + 1]) : std::nullopt;
    if (!high || !low) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(*high << 4 | *low));
    i += 2;
  }
  return bytes;
}

}  // namespace

std::optional<std::vector<std::vector<std::uint8_t>>> ParseSerialList(std::string_view text,
                                                                      std::string& error) {
  std::vector<std::vector<std::uint8_t>> values;
  std::set<std::vector<std::uint8_t>> seen;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    // After a final newline the rest is empty and the loop ends, so no extra line is counted.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before blank and comment lines are skipped, so that messages give the line's place
    // in the file.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const std::optional<std::vector<std::uint8_t>> bytes = ValueBytes(line);
    const std::string where = "line " + std::to_string(number) + ": ";
    if (!bytes || bytes->empty()) {
      error = where + "not a value of hex bytes: " + std::string(line);
      return std::nullopt;
    }
    // The bytes are compared, not the text: "00:1a" and "001A" count as the same value.
    if (!seen.insert(*bytes).second) {
      error = where + "stands twice: " + std::string(line);
      return std::nullopt;
    }
    values.push_back(*bytes);
  }
  if (values.empty()) {
    error = "no value in the list";
    return std::nullopt;
  }
  return values;
}

}  // namespace velmora
