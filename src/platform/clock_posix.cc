#include <time.h>

#include "platform/clock.h"

namespace {
bool g_fixed = false;
CalendarDate g_fixed_date;
ClockTime g_fixed_time;

struct tm LocalNow() {
  time_t seconds = time(nullptr);
  struct tm local;
  localtime_r(&seconds, &local);
  return local;
}
}  // namespace

CalendarDate GetDate() {
  if (g_fixed) return g_fixed_date;
  struct tm local = LocalNow();
  return CalendarDate{static_cast<uint16_t>(local.tm_year + 1900),
                      static_cast<uint16_t>(local.tm_mon + 1), static_cast<uint16_t>(local.tm_mday),
                      static_cast<uint16_t>(local.tm_wday)};
}

ClockTime GetTime() {
  if (g_fixed) return g_fixed_time;
  struct tm local = LocalNow();
  return ClockTime{static_cast<uint16_t>(local.tm_hour), static_cast<uint16_t>(local.tm_min),
                   static_cast<uint16_t>(local.tm_sec)};
}

void FixClock(const CalendarDate& date, const ClockTime& time) {
  g_fixed = true;
  g_fixed_date = date;
  g_fixed_time = time;
}

void UnfixClock() { g_fixed = false; }
