/*
 * Builds port names in a fixed 16-byte record and reads the number back out of them. Only the
 * spelling the builder produces is accepted, so each valid number has exactly one name.
 */
#include "serial/com_port_name.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace velmora {

std::string_view ComPortName::Text() const {
  // The length is bounded by the record, so 16 bytes without a zero still end the view. It points
  // into this object and must not outlive it.
  return {bytes.data(), ::strnlen(bytes.data(), bytes.size())};
}

std::string_view ComPortName::Shown() const {
  const std::string_view text = Text();
  return text.size() > kHiddenPrefixChars ? text.substr(kHiddenPrefixChars) : std::string_view{};
}

ComPortName MakeComPortName(std::uint32_t n) {
  ComPortName name;
  if (n < kFirstComPort || n > kLastComPort) return name;
  char* out = std::copy(kComPortNamePrefix.begin(), kComPortNamePrefix.end(), name.bytes.data());
  // Three digits at most after seven prefix characters: the zero byte always fits.
  std::to_chars(out, name.bytes.data() + name.bytes.size() - 1, n);
  return name;
}

std::optional<std::uint32_t> ComPortNumber(const ComPortName& name) {
  const std::string_view text = name.Text();
  if (!text.starts_with(kComPortNamePrefix)) return std::nullopt;
  const std::string_view digits = text.substr(kComPortNamePrefix.size());
  if (digits.empty() || digits.front() == '0') return std::nullopt;
  std::uint32_t n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // from_chars stops at the first character that is no digit: "12x" gives 12 without an error, and
  // only the end check rejects it.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (n < kFirstComPort || n > kLastComPort) return std::nullopt;
  return n;
}

}  // namespace velmora
