/*
 * Turns a system clock time point into text, once as UTC with milliseconds by calendar arithmetic
 * alone, and once as the local time of day through the C library's time zone conversion.
 */
#include "production/iso_time.h"

#include <cstdio>
#include <ctime>

namespace velmora {

std::string IsoUtcMillis(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // Rounds down, not toward zero, so a time before 1970 keeps a positive time of day: 1 ms before
  // the epoch gives 1969-12-31T23:59:59.999Z.
  const sys_days day = floor<days>(time);
  const year_month_day date(day);
  const hh_mm_ss clock(floor<milliseconds>(time - day));
  char text[32];
  std::snprintf(
      text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
      static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return text;
}

std::string LocalClock(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
#ifdef _WIN32
  const bool known = localtime_s(&local, &seconds) == 0;
#else
  const bool known = localtime_r(&seconds, &local) != nullptr;
#endif
  // These dashes are what the caller gets when the conversion to local time fails.
  char text[16] = "--:--:--";
  if (known) std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

}  // namespace velmora
