#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace velmora {

// printf into a string of whatever length the text takes.
template <typename... Values>
[[nodiscard]] std::string Format(const char* format, Values... values) {
  const int size = std::snprintf(nullptr, 0, format, values...);
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, values...);
  text.pop_back();
  return text;
}

// A fraction from 0 to 1 as the console shows a yield: "87.5 %".
[[nodiscard]] inline std::string Percent(double fraction) {
  return Format("%.1f %%", fraction * 100.0);
}

// `text` right-aligned in `columns`, each UTF-8 character taking one column (a table's "–").
[[nodiscard]] inline std::string AlignRight(std::string_view text, std::size_t columns) {
  std::size_t shown = 0;
  for (const char c : text)
    shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return std::string(columns > shown ? columns - shown : 0, ' ') + std::string(text);
}

}  // namespace velmora
