/*
 * Reads the command line into the cases and the run count, all or nothing: one argument it cannot
 * use yields no options.
 */
#include "bench_options.h"

#include <charconv>
#include <string_view>

namespace velmora::bench {
namespace {

bool IsCase(std::string_view name) {
  return name == "start" || name == "load" || name == "run";
}

bool ParseRuns(std::string_view text, std::uint32_t& runs) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), runs);
  // "5x" reads as 5 but stops before the x, so it is refused; so is 4, below the least.
  return error == std::errc() && end == text.data() + text.size() && runs >= kLeastRuns;
}

}  // namespace

std::optional<BenchOptions> ParseBenchOptions(int argc, char** argv) {
  BenchOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    // An unknown case or a missing value falls through to the refusal below.
    if (arg == "--case" && has_value && IsCase(argv[i + 1])) {
      options.cases.emplace_back(argv[++i]);
    } else if (arg == "--runs" && has_value) {
      if (!ParseRuns(argv[++i], options.runs)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (options.cases.empty()) options.cases = {"start", "load", "run"};
  return options;
}

}  // namespace velmora::bench
