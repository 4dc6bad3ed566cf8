#pragma once

#include <cstdint>
#include <optional>

namespace velmora {

// The five time-outs of a port in milliseconds, in the order SetComTimeouts takes them, with
// the meaning of the Windows COMMTIMEOUTS members of the same names.
struct ComTimeouts {
  std::uint32_t read_interval_ms = 0;     // longest gap between two bytes of one read
  std::uint32_t read_multiplier_ms = 0;   // time allowed per byte asked for
  std::uint32_t read_constant_ms = 0;     // time allowed per read on top of that
  std::uint32_t write_multiplier_ms = 0;  // time allowed per byte to write
  std::uint32_t write_constant_ms = 0;    // time allowed per write on top of that

  friend bool operator==(const ComTimeouts&, const ComTimeouts&) = default;
};

// The Windows value MAXDWORD, which gives some combinations of read time-outs a meaning of
// their own.
inline constexpr std::uint32_t kMaxTimeoutMs = 0xFFFFFFFF;

// How long a read of `count` bytes may wait for the first of them; none when it waits without
// limit. Windows' special cases hold: interval MAXDWORD with both totals 0 returns at once with
// what is queued; interval and multiplier MAXDWORD with a constant below MAXDWORD waits at most
// the constant; both totals 0 set no limit (the interval timer only starts with a first byte).
// Otherwise multiplier * count + constant.
[[nodiscard]] std::optional<std::uint64_t> ReadTimeLimitMs(const ComTimeouts& timeouts,
                                                           std::uint32_t count);

// How long a write of `count` bytes may take: multiplier * count + constant; none when both
// are 0.
[[nodiscard]] std::optional<std::uint64_t> WriteTimeLimitMs(const ComTimeouts& timeouts,
                                                            std::uint32_t count);

}  // namespace velmora
