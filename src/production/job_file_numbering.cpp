/*
 * Converts a numbering rule to the JSON object "numbering" and back. A rule either lists its
 * values or counts in a format with start, step and end, and NumberingJson writes one form or the
 * other. ReadNumbering takes the name and address first, hands the rest to ReadList or
 * ReadCounting, and last checks that the field fits the part's flash. A rule is returned only when
 * all of these steps succeed.
 */
#include <charconv>
#include <cstdio>

#include "image/sha256.h"
#include "production/job_file_parts.h"
#include "production/serial_field.h"
#include "production/serial_list.h"

namespace velmora {
namespace {

// Holds the keys of both forms, list and counting, since one check serves the two.
constexpr std::string_view kNumberingKeys[] = {"job",  "at",  "format", "start",
                                               "step", "end", "list",   "overwrite"};

// Pads to at least four digits: 0x1F is written as 0x001F, while a longer address such as 0x12345
// keeps its five.
std::string AddressText(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", address);
  return text;
}

// The prefix is checked and skipped by hand because from_chars does not accept "0x" in base 16.
// "0x7FF0" gives 32752; a bare "0x", trailing characters or a value beyond 32 bits give none.
std::optional<std::uint32_t> ParseAddress(std::string_view text) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, failure] =
      std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
  if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// None for a missing key and also for null, which is how NumberingJson writes an open start or
// end. Negative numbers and fractions are not unsigned and give none too.
std::optional<std::uint64_t> Count(const Json& numbering, const char* key) {
  const auto found = numbering.find(key);
  if (found == numbering.end() || !found->is_number_unsigned()) return std::nullopt;
  return found->get<std::uint64_t>();
}

// A list as a --serial-list file would hold it, one value a line, so that its values pass the
// same checks; its digest identifies the range's list as the options' list does.
bool ReadList(const Json& list, SerialRule& rule, std::string& error) {
  std::string text;
  for (const Json& value : list) {
    if (!value.is_string()) {
      error = "its numbering's list holds a value that is no text";
      return false;
    }
    text += value.get<std::string>() + "\n";
  }
  // On failure ParseSerialList leaves its reason in `error`, which the message below then wraps;
  // an empty list parses but is refused here.
  std::optional<std::vector<std::vector<std::uint8_t>>> values = ParseSerialList(text, error);
  if (!values || values->empty()) {
    error = "its numbering's list: " + (values ? std::string("it holds no value") : error);
    return false;
  }
  rule.list = std::move(*values);
  std::string canonical;
  // The digest covers the values as Shown writes them, not the text read from the file, so
  // spellings that Shown renders alike get the same digest. Numbers in a list are positions
  // counted from 1.
  for (std::uint64_t number = 1; number <= rule.list.size(); ++number)
    canonical += rule.Shown(number) + "\n";
  const std::optional<Sha256Digest> digest = Sha256(
      std::span(reinterpret_cast<const std::uint8_t*>(canonical.data()), canonical.size()), error);
  if (!digest) return false;
  rule.list_sha256 = ToHex(*digest);
  return true;
}

bool ReadCounting(const Json& numbering, SerialRule& rule, std::string& error) {
  const auto format = numbering.find("format");
  if (format == numbering.end() || !format->is_string()) {
    error = "its numbering has neither a 'format' nor a 'list'";
    return false;
  }
  rule.format = ParseSerialFormat(format->get<std::string>(), error);
  if (!rule.format) {
    error = "its numbering's format: " + error;
    return false;
  }
  rule.start = Count(numbering, "start");
  rule.end = Count(numbering, "end");
  rule.step = Count(numbering, "step").value_or(1);
  // The bound is the smaller of what the format can show and what the store can hold. Start and
  // end are each held to it, and an end equal to the start is allowed: a range of one number.
  const std::uint64_t largest = std::min(rule.format->Largest(), kHighestStoredSerial);
  if (rule.step == 0 || (rule.start && *rule.start > largest) ||
      (rule.end && *rule.end > largest) || (rule.start && rule.end && *rule.end < *rule.start)) {
    error = "its numbering's start, step and end do not fit " + rule.format->Name();
    return false;
  }
  return true;
}

}  // namespace

Json NumberingJson(const SerialRule& rule) {
  Json json = Json::object();
  json["job"] = rule.name;
  json["at"] = AddressText(rule.address);
  if (rule.IsList()) {
    Json list = Json::array();
    for (std::uint64_t number = 1; number <= rule.list.size(); ++number)
      list.push_back(rule.Shown(number));
    json["list"] = std::move(list);
  } else {
    json["format"] = rule.format->Name();
    // An unset start or end is written as null rather than left out, and Count reads it back as
    // unset.
    json["start"] = rule.start ? Json(*rule.start) : Json(nullptr);
    json["step"] = rule.step;
    json["end"] = rule.end ? Json(*rule.end) : Json(nullptr);
  }
  json["overwrite"] = rule.overwrite;
  return json;
}

std::optional<SerialRule> ReadNumbering(const Json& numbering, std::size_t part_row,
                                        std::string& error) {
  if (!numbering.is_object() || !OnlyKnownKeys(numbering, kNumberingKeys, "numbering", error)) {
    // OnlyKnownKeys has already named the unknown key if it was the one to fail; an empty `error`
    // means the value was no object. This relies on `error` being empty on entry.
    if (error.empty()) error = "its 'numbering' is no object";
    return std::nullopt;
  }
  SerialRule rule;
  const auto job = numbering.find("job");
  const auto at = numbering.find("at");
  const std::optional<std::uint32_t> address = at != numbering.end() && at->is_string()
                                                   ? ParseAddress(at->get<std::string>())
                                                   : std::nullopt;
  if (job == numbering.end() || !job->is_string() || job->get<std::string>().empty() || !address) {
    error = "its numbering needs a 'job' name and an 'at' address such as 0x7FF0";
    return std::nullopt;
  }
  rule.name = job->get<std::string>();
  rule.address = *address;
  const auto overwrite = numbering.find("overwrite");
  rule.overwrite =
      overwrite != numbering.end() && overwrite->is_boolean() && overwrite->get<bool>();
  const auto list = numbering.find("list");
  // A 'list' array decides the form: when there is one, format, start, step and end are not looked
  // at.
  const bool read = list != numbering.end() && list->is_array()
                        ? ReadList(*list, rule, error)
                        : ReadCounting(numbering, rule, error);
  if (!read) return std::nullopt;
  // Checked last, once the rule holds the list or format it was read with.
  if (!FieldFitsPart(rule.address, rule.Width(), part_row)) {
    error = "its numbering's " + std::to_string(rule.Width()) + "-byte field at " +
            AddressText(rule.address) + " does not fit the part's flash";
    return std::nullopt;
  }
  return rule;
}

}  // namespace velmora
