/*
 * Answers what a numbering rule implies: its last number, the field's width, the bytes for a
 * number and the texts for records. Each method splits on IsList(): a counted rule hands the work
 * to its format, a list looks the number up as a position from 1.
 */
#include "production/serial_rule.h"

#include <algorithm>
#include <cstdio>

namespace velmora {
namespace {

std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", byte);
    if (!text.empty()) text += ':';
    text += pair;
  }
  return text;
}

}  // namespace

std::uint64_t SerialRule::Last() const {
  const std::uint64_t holds = IsList() ? list.size() : format->Largest();
  // The tightest limit wins: u16le with an end of 1999 gives 1999, without one 65535. Nineteen
  // digits could exceed a signed 64-bit integer, so kHighestStoredSerial caps them.
  return std::min({end.value_or(holds), holds, kHighestStoredSerial});
}

std::size_t SerialRule::Width() const {
  if (!IsList()) return format->Width();
  std::size_t widest = 0;
  for (const std::vector<std::uint8_t>& value : list)
    widest = std::max(widest, value.size());
  return widest;
}

std::optional<std::vector<std::uint8_t>> SerialRule::Field(std::uint64_t number) const {
  if (number > Last()) return std::nullopt;
  if (!IsList()) return EncodeSerial(*format, number);
  // Positions start at 1; 0 would wrap in the subtraction below and index far outside the list.
  if (number == 0) return std::nullopt;
  return list[number - 1];
}

std::string SerialRule::Shown(std::uint64_t number) const {
  if (!IsList()) return std::to_string(number);
  // Checked against the list's size rather than Last(), so a number beyond `end` can still be
  // shown.
  if (number == 0 || number > list.size()) return {};
  return HexBytes(list[number - 1]);
}

std::string SerialRule::Text() const {
  char address_text[16];
  std::snprintf(address_text, sizeof address_text, "0x%04X", address);
  if (IsList()) {
    return "list of " + std::to_string(list.size()) + " (sha256 " + list_sha256 + ") at " +
           address_text;
  }
  std::string text = format->Name() + " at " + address_text + ", step " + std::to_string(step);
  if (end) text += ", to " + std::to_string(*end);
  return text;
}

}  // namespace velmora
