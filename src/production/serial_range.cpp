/*
 * Converts a job's rule into the form a range is stored in, and compares a later rule with a
 * stored range. RangeDifference checks in a fixed order and reports only the first difference:
 * list or count, then the list's hash or the counting details, then the address and the last
 * number. The order matters, since later steps read optional fields that earlier ones have shown
 * to be there.
 */
#include "production/serial_range.h"

#include <cstdio>

namespace velmora {
namespace {

std::string Hex(std::int64_t address) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%04llX", static_cast<unsigned long long>(address));
  return text;
}

std::string EndText(const std::optional<std::int64_t>& last) {
  if (!last) return "has no last number: leave --serial-end out";
  return "ends at " + std::to_string(*last) + ": give --serial-end " + std::to_string(*last);
}

// The counted rule's own differences: where it starts, how it steps, how it writes a number.
std::optional<std::string> CountDifference(const SerialRule& rule, const StoredRange& stored,
                                           const std::string& job) {
  // A rule without a start passes here, whatever number the range began at.
  if (rule.start && static_cast<std::int64_t>(*rule.start) != stored.first) {
    return job + " began at " + std::to_string(stored.first) +
           " and goes on from the lowest number not used: leave --serial-start out";
  }
  if (static_cast<std::int64_t>(rule.step) != stored.step) {
    return job + " counts in steps of " + std::to_string(stored.step) + ", not " +
           std::to_string(rule.step);
  }
  // The rule's format may be read because RangeDifference calls this only when both sides count,
  // and a rule that counts has a format.
  if (stored.format && *stored.format != rule.format->Name()) {
    return job + " writes its numbers as " + *stored.format + ", not " + rule.format->Name();
  }
  return std::nullopt;
}

}  // namespace

// The address is always set, so a range made here is Complete() from the beginning.
StoredRange RangeOf(const SerialRule& rule) {
  StoredRange range;
  range.list = rule.IsList();
  range.first = static_cast<std::int64_t>(rule.First());
  range.step = static_cast<std::int64_t>(rule.step);
  if (rule.IsList()) range.list_sha256 = rule.list_sha256;
  if (!rule.IsList()) range.format = rule.format->Name();
  range.address = rule.address;
  // Stays none when the rule gives no end; the limit set by the field is not stored in its place.
  if (rule.end) range.last = static_cast<std::int64_t>(*rule.end);
  return range;
}

std::optional<std::string> RangeDifference(const SerialRule& rule, const StoredRange& stored) {
  const std::string job = "job '" + rule.name + "'";
  // Must come first: the hash means something only for lists, and CountDifference reads a format
  // that a list rule lacks.
  if (stored.list != rule.IsList()) {
    return job + (stored.list ? " takes its numbers from a list (--serial-list)"
                              : " counts its numbers (--serial-start)");
  }
  if (stored.list && stored.list_sha256 != rule.list_sha256)
    return job + " was begun with another list of numbers: name a new job for this one";
  if (!stored.list) {
    if (std::optional<std::string> differs = CountDifference(rule, stored, job)) return differs;
  }
  // Without an address the range is incomplete, and an empty `last` would not yet mean "no end".
  // Going on would also read an address that is not there.
  if (!stored.Complete()) return std::nullopt;
  if (*stored.address != static_cast<std::int64_t>(rule.address)) {
    return job + " writes its numbers at " + Hex(*stored.address) + ", not " + Hex(rule.address) +
           " (--serial-at)";
  }
  const std::optional<std::int64_t> last =
      rule.end ? std::optional<std::int64_t>(static_cast<std::int64_t>(*rule.end)) : std::nullopt;
  // Compares the optionals themselves: two empty ones agree, while an end on one side alone is a
  // difference.
  if (last != stored.last) return job + " " + EndText(stored.last);
  return std::nullopt;
}

}  // namespace velmora
