#include "serial/com_timeouts.h"

#include <gtest/gtest.h>

#include <optional>

namespace velmora {
namespace {

constexpr std::uint32_t kMax = kMaxTimeoutMs;

struct LimitCase {
  ComTimeouts timeouts;
  std::uint32_t count;
  std::optional<std::uint64_t> read_ms, write_ms;
};

const LimitCase kCases[] = {
    // What OpenComPort sets: a one-byte read waits t + 1 ms, a write of n bytes n + t ms.
    {{2, 1, 2, 1, 2}, 1, 3, 3},
    {{1000, 1, 1000, 1, 1000}, 1, 1001, 1001},
    {{1000, 1, 1000, 1, 1000}, 128, 1128, 1128},
    // Both totals 0: no limit (the interval timer waits for a first byte that never comes).
    {{50, 0, 0, 0, 0}, 1, std::nullopt, std::nullopt},
    // MAXDWORD interval with both totals 0: return at once with what is queued.
    {{kMax, 0, 0, 0, 0}, 1, 0, std::nullopt},
    // MAXDWORD interval and multiplier: wait for a first byte at most the constant.
    {{kMax, kMax, 40, 0, 7}, 1, 40, 7},
    // Large values do not wrap around.
    {{0, kMax, kMax, kMax, kMax}, 2, 3ull * kMax, 3ull * kMax},
};

TEST(ComTimeoutsTest, LimitsHaveTheWindowsMeaning) {
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(i);
    const LimitCase& c = kCases[i];
    EXPECT_EQ(ReadTimeLimitMs(c.timeouts, c.count), c.read_ms);
    EXPECT_EQ(WriteTimeLimitMs(c.timeouts, c.count), c.write_ms);
  }
}

}  // namespace
}  // namespace velmora
