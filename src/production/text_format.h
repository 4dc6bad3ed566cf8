#pragma once

#include <cstdio>
#include <string>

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

}  // namespace velmora
