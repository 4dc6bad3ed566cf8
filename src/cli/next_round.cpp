#include "cli/next_round.h"

#include <charconv>
#include <cmath>

namespace velmora::cli {

std::optional<NextRound> ParseNextRound(const std::string& text) {
  if (text == "enter") return NextRound{};
  constexpr std::string_view kAuto = "auto=";
  if (text.rfind(kAuto, 0) != 0) return std::nullopt;
  const char* begin = text.data() + kAuto.size();
  const char* end = text.data() + text.size();
  double seconds = -1;
  const auto [stop, error] = std::from_chars(begin, end, seconds);
  // A day between rounds is surely a mistake; it also keeps the milliseconds in range.
  if (begin == end || error != std::errc{} || stop != end || !(seconds >= 0) || seconds > 86400)
    return std::nullopt;
  return NextRound{false, std::chrono::milliseconds(std::lround(seconds * 1000))};
}

}  // namespace velmora::cli
