/*
 * Turns a port's time-outs and a byte count into one limit in milliseconds; an empty result means
 * no limit, while 0 means no waiting at all.
 */
#include "serial/com_timeouts.h"

namespace velmora {
namespace {

std::optional<std::uint64_t> TotalMs(std::uint32_t multiplier_ms, std::uint32_t constant_ms,
                                     std::uint32_t count) {
  if (multiplier_ms == 0 && constant_ms == 0) return std::nullopt;
  // Widened before multiplying, since 0xFFFFFFFF * 2 would wrap in 32 bits; even the largest three
  // values fit in 64.
  return std::uint64_t{multiplier_ms} * count + constant_ms;
}

}  // namespace

std::optional<std::uint64_t> ReadTimeLimitMs(const ComTimeouts& timeouts, std::uint32_t count) {
  if (timeouts.read_interval_ms == kMaxTimeoutMs) {
    if (timeouts.read_multiplier_ms == 0 && timeouts.read_constant_ms == 0) return 0;
    // Any other combination with this interval falls through to the ordinary sum.
    if (timeouts.read_multiplier_ms == kMaxTimeoutMs && timeouts.read_constant_ms != 0 &&
        timeouts.read_constant_ms != kMaxTimeoutMs) {
      return timeouts.read_constant_ms;
    }
  }
  return TotalMs(timeouts.read_multiplier_ms, timeouts.read_constant_ms, count);
}

std::optional<std::uint64_t> WriteTimeLimitMs(const ComTimeouts& timeouts, std::uint32_t count) {
  return TotalMs(timeouts.write_multiplier_ms, timeouts.write_constant_ms, count);
}

}  // namespace velmora
