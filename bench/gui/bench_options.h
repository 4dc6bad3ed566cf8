#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::bench {

// window_bench [--case start|load|run]... [--runs N]
struct BenchOptions {
  std::vector<std::string> cases;  // in the order given; all three when none was given
  std::uint32_t runs = 5;          // at least 5, so that every figure has a spread
};

inline constexpr std::uint32_t kLeastRuns = 5;

// None when the command line is not understood.
[[nodiscard]] std::optional<BenchOptions> ParseBenchOptions(int argc, char** argv);

}  // namespace velmora::bench
