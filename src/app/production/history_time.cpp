/*
 * Turns a system time into local calendar time, then into the text of a history row, with the date
 * only when the day isn't today.
 */
#include "app/production/history_time.h"

#include <cstdio>
#include <ctime>

namespace velmora {

std::optional<std::chrono::local_seconds> LocalTimeOf(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const std::time_t whole = system_clock::to_time_t(time);
  std::tm local{};
#ifdef _WIN32
  // The two calls take their arguments in opposite order and report failure differently: an error
  // number here, a null pointer below.
  if (localtime_s(&local, &whole) != 0) return std::nullopt;
#else
  if (localtime_r(&whole, &local) == nullptr) return std::nullopt;
#endif
  // tm counts years from 1900 and months from 0: 126 and 11 give December 2026.
  const year_month_day date{year{local.tm_year + 1900},
                            month{static_cast<unsigned>(local.tm_mon + 1)},
                            day{static_cast<unsigned>(local.tm_mday)}};
  if (!date.ok()) return std::nullopt;
  return local_days{date} + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

std::string HistoryTime(std::chrono::local_seconds ended, std::chrono::local_days today) {
  using namespace std::chrono;
  // Midnight of that local day; what is left after it is the time of day.
  const local_days day = floor<days>(ended);
  const hh_mm_ss clock(ended - day);
  char text[32];
  const int hour = static_cast<int>(clock.hours().count());
  const int minute = static_cast<int>(clock.minutes().count());
  const int second = static_cast<int>(clock.seconds().count());
  if (day == today) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    return text;
  }
  const year_month_day date(day);
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), hour,
                minute, second);
  return text;
}

}  // namespace velmora
