/*
 * Reads the system clock afresh for each call and converts it to local time, so a date and a time
 * fetched around midnight can belong to different days.
 */
#include <time.h>

#include "platform/clock.h"

namespace quorveln {

namespace {
struct tm LocalNow() {
  time_t seconds = time(nullptr);
  struct tm local;
  localtime_r(&seconds, &local);
  return local;
}
}  // namespace

CalendarDate NativeDate() {
  struct tm local = LocalNow();
  // January 2025 arrives as year 125 and month 0.
  return CalendarDate{static_cast<uint16_t>(local.tm_year + 1900),
                      static_cast<uint16_t>(local.tm_mon + 1), static_cast<uint16_t>(local.tm_mday),
                      static_cast<uint16_t>(local.tm_wday)};
}

ClockTime NativeTime() {
  struct tm local = LocalNow();
  return ClockTime{static_cast<uint16_t>(local.tm_hour), static_cast<uint16_t>(local.tm_min),
                   static_cast<uint16_t>(local.tm_sec)};
}

}  // namespace quorveln
