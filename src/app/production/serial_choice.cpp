/*
 * Turns the numbering options of a job into one checked SerialRule. SerialRuleOf first settles
 * whether numbers were asked for at all and whether the job, the address and a format or list are
 * there. It then fills the rule either from a file through ReadList or from a format and its
 * bounds through ReadCounting. The field is held against the part last, since its width is asked
 * of the filled rule. A step that fails leaves its reason in the caller's `error`, and the
 * half-built rule is dropped.
 */
#include "app/production/serial_choice.h"

#include <charconv>
#include <cstdio>

#include "files/file_io.h"
#include "image/sha256.h"
#include "production/serial_field.h"
#include "production/serial_list.h"

namespace velmora {
namespace {

// A list longer than this is no list of numbers.
constexpr std::size_t kLargestListFile = 64 * 1024 * 1024;

// "0x7FF0" (hex) or "32752" (decimal).
std::optional<std::uint32_t> ParseAddress(std::string_view text) {
  int base = 10;
  // std::from_chars takes no "0x" even in base 16, so the prefix is cut first: "0x7FF0" leaves
  // "7FF0", which gives 32752. A bare "0x" is too short for this branch, stays decimal and is
  // refused at its 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be the number: "12k" stops at the 'k' and is refused, as are a sign and a
  // value over 32 bits.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// What identifies a list: the digest of its values, one hex line each, so that the same
// values in another layout (separators, comments) are the same list.
std::optional<std::string> ListDigest(const SerialRule& rule, std::string& error) {
  std::string canonical;
  // Numbers count from 1 up to and including the list's size. The line break after each keeps
  // values apart: "1", "23" and "12", "3" would otherwise give the same digest.
  for (std::uint64_t number = 1; number <= rule.list.size(); ++number)
    canonical += rule.Shown(number) + "\n";
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(canonical.data()),
                                            canonical.size());
  const std::optional<Sha256Digest> digest = Sha256(bytes, error);
  if (!digest) return std::nullopt;
  return ToHex(*digest);
}

bool ReadList(const std::string& path, SerialRule& rule, std::string& error) {
  const FileContents file = ReadWholeFile(path, kLargestListFile);
  if (file.status != ReadStatus::kOk) {
    error = "--serial-list: cannot read '" + path + "'" +
            (file.error ? ": " + file.error.message() : std::string());
    return false;
  }
  const std::string text(file.bytes.begin(), file.bytes.end());
  std::optional<std::vector<std::vector<std::uint8_t>>> values = ParseSerialList(text, error);
  if (!values || values->empty()) {
    error = "--serial-list '" + path + "': " + (values ? "it holds no value" : error);
    return false;
  }
  rule.list = std::move(*values);
  // ListDigest reads rule.list, so the values must be in the rule before this call.
  const std::optional<std::string> digest = ListDigest(rule, error);
  if (!digest) return false;
  rule.list_sha256 = *digest;
  return true;
}

bool ReadCounting(const SerialChoice& options, SerialRule& rule, std::string& error) {
  if (options.list) {
    error = "--serial-format and --serial-list exclude each other";
    return false;
  }
  // SerialRuleOf has refused a choice with neither format nor list, so the format is set here.
  const std::optional<SerialFormat> format = ParseSerialFormat(*options.format, error);
  if (!format) {
    error = "--serial-format: " + error;
    return false;
  }
  rule.format = format;
  rule.start = options.start;
  rule.step = options.step.value_or(1);
  rule.end = options.end;
  // A missing step has become 1 above, so only a written 0 is caught: it would never move on to
  // another number.
  if (rule.step == 0) {
    error = "--serial-step must be 1 or more";
    return false;
  }
  for (const auto& [name, value] :
       {std::pair{"--serial-start", options.start}, std::pair{"--serial-end", options.end}}) {
    // The smaller of two limits counts, and a bound may equal it: with a limit of 255, 255 is
    // taken and 256 refused. A bound not given is skipped.
    if (value && *value > std::min(format->Largest(), kHighestStoredSerial)) {
      error = std::string(name) + " " + std::to_string(*value) + " does not fit " + format->Name() +
              " (the largest is " +
              std::to_string(std::min(format->Largest(), kHighestStoredSerial)) + ")";
      return false;
    }
  }
  // Equal bounds pass: start 5 and end 5 make a range of one number.
  if (options.start && options.end && *options.end < *options.start) {
    error = "--serial-end is below --serial-start";
    return false;
  }
  return true;
}

}  // namespace

std::optional<SerialRule> SerialRuleOf(const SerialChoice& options, std::size_t part_row,
                                       std::string& error) {
  // Cleared first, because an empty `error` is how the caller tells "no numbers wanted" from a
  // wrong choice.
  error.clear();
  if (!options.Any()) return std::nullopt;
  if (!options.job || !options.at || (!options.format && !options.list)) {
    error = "numbering chips takes --job, --serial-at and --serial-format or --serial-list";
    return std::nullopt;
  }
  SerialRule rule;
  rule.name = *options.job;
  const std::optional<std::uint32_t> address = ParseAddress(*options.at);
  if (!address) {
    error = "--serial-at takes an address such as 0x7FF0, not '" + *options.at + "'";
    return std::nullopt;
  }
  rule.address = *address;
  rule.overwrite = options.overwrite;
  if (options.list) {
    if (options.start || options.step || options.end) {
      error = "a --serial-list gives its numbers itself: no --serial-start, -step or -end";
      return std::nullopt;
    }
    if (!ReadList(*options.list, rule, error)) return std::nullopt;
  } else if (!ReadCounting(options, rule, error)) {
    return std::nullopt;
  }
  if (!FieldFitsPart(rule.address, rule.Width(), part_row)) {
    char field[64];
    // At least four hex digits: 0x1F0 is shown as 0x01F0. Even a 20-digit width and eight hex
    // digits need only 49 of the 64 bytes.
    std::snprintf(field, sizeof field, "a %zu-byte number at 0x%04X", rule.Width(), rule.address);
    error = std::string(field) + " does not fit the part's flash";
    return std::nullopt;
  }
  return rule;
}

}  // namespace velmora
