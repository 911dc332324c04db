#include <windows.h>

#include "platform/clock.h"

namespace {

bool g_fixed = false;
CalendarDate g_fixed_date;
ClockTime g_fixed_time;

}  // namespace

CalendarDate GetDate() {
  if (g_fixed) return g_fixed_date;
  SYSTEMTIME local;
  GetLocalTime(&local);
  // wDayOfWeek counts from Sunday as DOS does.
  return CalendarDate{local.wYear, local.wMonth, local.wDay, local.wDayOfWeek};
}

ClockTime GetTime() {
  if (g_fixed) return g_fixed_time;
  SYSTEMTIME local;
  GetLocalTime(&local);
  return ClockTime{local.wHour, local.wMinute, local.wSecond};
}

void FixClock(const CalendarDate& date, const ClockTime& time) {
  g_fixed = true;
  g_fixed_date = date;
  g_fixed_time = time;
}

void UnfixClock() { g_fixed = false; }
