/*
 * Turns the command line into a RoundBenchOptions, starting from the defaults and going through
 * the arguments from left to right. An option with a value consumes the argument after it, which
 * ParseNumber or ParseSockets checks. The first argument that is unknown, lacks its value or is
 * refused ends the parse with nullopt, so the caller gets a full set of options or none.
 */
#include "round_bench_options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace velmora::bench {
namespace {

// A whole number and nothing else.
template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
  // from_chars stops at the first character that is not part of the number, so "8x" leaves end
  // short of the text's end and is refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

// "1,2,4,8": socket counts from 1 to kMostSockets, sorted, each once.
bool ParseSockets(std::string_view text, std::vector<std::size_t>& sockets) {
  sockets.clear();
  while (!text.empty()) {
    const std::size_t comma = std::min(text.find(','), text.size());
    std::size_t count = 0;
    if (!ParseNumber(text.substr(0, comma), count) || count == 0 || count > kMostSockets)
      return false;
    sockets.push_back(count);
    // After the last number comma equals the size, and removing comma + 1 characters would go past
    // the end.
    text.remove_prefix(std::min(comma + 1, text.size()));
  }
  // unique drops only equal neighbours, so the sort must come first: "4,1,4" becomes 1, 4.
  std::sort(sockets.begin(), sockets.end());
  sockets.erase(std::unique(sockets.begin(), sockets.end()), sockets.end());
  return !sockets.empty();
}

}  // namespace

std::optional<RoundBenchOptions> ParseRoundBenchOptions(int argc, char** argv) {
  RoundBenchOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option given last without its value matches no branch that needs one and ends in the
    // else.
    const bool has_value = i + 1 < argc;
    bool understood = true;
    if (arg == "--busy") {
      // One loop per core, unless --busy-loops said how many.
      if (options.busy_loops == 0) options.busy_loops = LoopsPerCore();
    } else if (arg == "--busy-apart") {
      // Beside loops that the scheduler treats as other programs, not as part of this one.
      if (options.busy_loops == 0) options.busy_loops = LoopsPerCore();
      options.busy_session = BusySession::kApart;
    } else if (arg == "--sockets" && has_value) {
      understood = ParseSockets(argv[++i], options.sockets);
    } else if (arg == "--rounds" && has_value) {
      understood = ParseNumber(std::string_view(argv[++i]), options.rounds) && options.rounds > 0;
    } else if (arg == "--busy-loops" && has_value) {
      understood = ParseNumber(std::string_view(argv[++i]), options.busy_loops);
    } else if (arg == "--image-kib" && has_value) {
      understood = ParseNumber(std::string_view(argv[++i]), options.image_kib) &&
                   options.image_kib > 0 && options.image_kib <= kMostImageKib;
    } else if (arg == "--chip-timer" && has_value) {
      const std::string_view value = argv[++i];
      understood = value == "fine" || value == "default";
      options.fine_chip_timer = value == "fine";
    } else {
      understood = false;
    }
    if (!understood) return std::nullopt;
  }
  return options;
}

}  // namespace velmora::bench
