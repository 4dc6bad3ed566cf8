/*
 * Turns the text of a time option into an ISO 8601 UTC text, or none when it fits neither form.
 * ParseSince() looks at the last character to choose between Relative(), which counts back from
 * `now`, and Moment(), which checks and completes a written date. Both test with Digits() before
 * Number() converts, since Number() reports no failure.
 */
#include "cli/since_option.h"

#include <cctype>
#include <charconv>

#include "production/iso_time.h"

namespace velmora::cli {
namespace {

bool Digits(std::string_view text) {
  if (text.empty()) return false;
  // The cast matters: std::isdigit is undefined for a negative char.
  for (const char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

int Number(std::string_view digits) {
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

std::optional<std::string> Relative(std::string_view text,
                                    std::chrono::system_clock::time_point now) {
  const char unit = text.back();
  const std::string_view count = text.substr(0, text.size() - 1);
  // Six digits keep the product below within an int: 999999 * 1440 is 1439998560.
  if (!Digits(count) || count.size() > 6) return std::nullopt;
  const std::chrono::minutes minutes(Number(count) * (unit == 'm' ? 1 : unit == 'h' ? 60 : 1440));
  if (unit != 'm' && unit != 'h' && unit != 'd') return std::nullopt;
  return IsoUtcMillis(now - minutes);
}

// YYYY-MM-DD[(T| )HH:MM[:SS]][Z], each field within its range.
std::optional<std::string> Moment(std::string_view text) {
  if (!text.empty() && text.back() == 'Z') text.remove_suffix(1);
  // With the Z gone, only these lengths can fit: date, date with HH:MM, or with seconds. They also
  // keep the fixed indexes below in bounds.
  if (text.size() != 10 && text.size() != 16 && text.size() != 19) return std::nullopt;
  const std::string_view date = text.substr(0, 10);
  if (!Digits(date.substr(0, 4)) || date[4] != '-' || !Digits(date.substr(5, 2)) ||
      date[7] != '-' || !Digits(date.substr(8, 2)))
    return std::nullopt;
  const int month = Number(date.substr(5, 2));
  const int day = Number(date.substr(8, 2));
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  std::string time = "00:00:00";
  if (text.size() > 10) {
    const std::string_view clock = text.substr(11);
    if ((text[10] != 'T' && text[10] != ' ') || !Digits(clock.substr(0, 2)) || clock[2] != ':' ||
        !Digits(clock.substr(3, 2)) || Number(clock.substr(0, 2)) > 23 ||
        Number(clock.substr(3, 2)) > 59)
      return std::nullopt;
    if (clock.size() == 8 &&
        (clock[5] != ':' || !Digits(clock.substr(6, 2)) || Number(clock.substr(6, 2)) > 59))
      return std::nullopt;
    // "09:00" gets ":00" added; "09:00:30" stays.
    time = std::string(clock) + (clock.size() == 5 ? ":00" : "");
  }
  return std::string(date) + "T" + time + ".000Z";
}

}  // namespace

std::optional<std::string> ParseSince(std::string_view text,
                                      std::chrono::system_clock::time_point now) {
  // A final Z belongs to a written date, so it must not be read as a unit.
  if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text.back())) &&
      text.back() != 'Z')
    return Relative(text, now);
  return Moment(text);
}

}  // namespace velmora::cli
