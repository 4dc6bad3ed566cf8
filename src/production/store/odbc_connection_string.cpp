/*
 * Turns a connection string into keyword and value pairs and back, so that callers can look up or
 * add a setting without handling braces themselves. ReadOdbcPairs walks the text once with a
 * single offset, which BracedValue moves on past a value in braces. WriteOdbcPairs asks
 * NeedsBraces which values to enclose. Lookups and that choice both compare keywords through
 * SameOdbcKeyword, so the case of a keyword matters to neither.
 */
#include "production/store/odbc_connection_string.h"

#include <algorithm>

namespace velmora {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

// A value in braces from `at` (its opening brace), moving `at` past the closing one.
std::optional<std::string> BracedValue(std::string_view text, std::size_t& at) {
  std::string value;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != '}') {
      value += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '}') {
      // A doubled brace is one brace of the value: {a}}b} gives a}b, and only the last brace
      // closes it.
      value += '}';
      ++i;
    } else {
      at = i + 1;
      return value;
    }
  }
  return std::nullopt;
}

// Braces where a driver (manager) takes them off: around the driver's name, a password and
// psqlODBC's libpq options, as their documentation writes them. psqlODBC takes any other value
// as it stands, braces and all: there they go only where they must.
constexpr std::string_view kBracedKeywords[] = {"Driver", "Pwd", "Password", "pqopt"};

bool NeedsBraces(std::string_view keyword, std::string_view value) {
  for (const std::string_view braced : kBracedKeywords)
    if (SameOdbcKeyword(keyword, braced)) return true;
  // Left bare, a ; would end the value early, a leading { would be read as an opening brace, and
  // outer spaces would be trimmed by ReadOdbcPairs. The test for empty comes first because front()
  // and back() need a character.
  return value.find(';') != std::string_view::npos ||
         (!value.empty() && (value.front() == '{' || value.front() == ' ' || value.back() == ' '));
}

}  // namespace

bool SameOdbcKeyword(std::string_view a, std::string_view b) {
  // Folds ASCII letters only, so the result does not depend on the locale; other bytes must match
  // exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<OdbcPairs> ReadOdbcPairs(std::string_view text) {
  OdbcPairs pairs;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t equals = text.find('=', at);
    const std::size_t semicolon = text.find(';', at);
    // npos is the largest size, so a last pair with no ; after it fails this test and is read as a
    // pair. In "DSN=a;;" the second ; comes before any =, and the empty stretch is skipped.
    if (equals == std::string_view::npos || semicolon < equals) {
      // Nothing but spaces may stand between two semicolons or after the last.
      const std::size_t end = std::min(semicolon, text.size());
      if (!Trimmed(text.substr(at, end - at)).empty()) return std::nullopt;
      // This may step one past the end of the text, which ends the loop.
      at = end + 1;
      continue;
    }
    const std::string_view keyword = Trimmed(text.substr(at, equals - at));
    if (keyword.empty()) return std::nullopt;
    std::size_t value_at = equals + 1;
    while (value_at < text.size() && text[value_at] == ' ')
      ++value_at;
    std::string value;
    if (value_at < text.size() && text[value_at] == '{') {
      const std::optional<std::string> braced = BracedValue(text, value_at);
      if (!braced) return std::nullopt;
      value = *braced;
      // Only spaces may follow the closing brace: {a} ; is read, {a}b; is refused.
      const std::size_t end = std::min(text.find(';', value_at), text.size());
      if (!Trimmed(text.substr(value_at, end - value_at)).empty()) return std::nullopt;
      at = end + 1;
    } else {
      const std::size_t end = std::min(text.find(';', value_at), text.size());
      value = std::string(Trimmed(text.substr(value_at, end - value_at)));
      at = end + 1;
    }
    pairs.emplace_back(std::string(keyword), std::move(value));
  }
  return pairs;
}

std::optional<std::string> OdbcValue(const OdbcPairs& pairs, std::string_view keyword) {
  // The first pair wins when a keyword is given twice.
  const auto found = std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) {
    return SameOdbcKeyword(pair.first, keyword);
  });
  if (found == pairs.end()) return std::nullopt;
  return found->second;
}

std::string WriteOdbcPairs(const OdbcPairs& pairs) {
  std::string text;
  for (const auto& [keyword, value] : pairs) {
    if (!text.empty()) text += ';';
    text += keyword + '=';
    if (!NeedsBraces(keyword, value)) {
      text += value;
      continue;
    }
    text += '{';
    for (const char c : value) {
      text += c;
      // Doubles the brace that BracedValue reads back as one.
      if (c == '}') text += '}';
    }
    text += '}';
  }
  return text;
}

}  // namespace velmora
