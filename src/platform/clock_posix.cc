/*
 * Reads the system's real-time clock and converts it to local calendar fields, for the date and
 * the time alike.
 */
#include <time.h>

#include "platform/clock.h"

namespace quorveln {

namespace {
struct tm LocalNow(long* nanoseconds = nullptr) {
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  localtime_r(&now.tv_sec, &local);
  if (nanoseconds != nullptr) *nanoseconds = now.tv_nsec;
  return local;
}
}  // namespace

CalendarDate NativeDate() {
  struct tm local = LocalNow();
  // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 mean January 2025.
  return CalendarDate{static_cast<uint16_t>(local.tm_year + 1900),
                      static_cast<uint16_t>(local.tm_mon + 1), static_cast<uint16_t>(local.tm_mday),
                      static_cast<uint16_t>(local.tm_wday)};
}

ClockTime NativeTime() {
  long nanoseconds = 0;
  struct tm local = LocalNow(&nanoseconds);
  // The fraction comes from the same reading as the seconds; 999,999,999 ns gives 99 hundredths,
  // never 100.
  return ClockTime{static_cast<uint16_t>(local.tm_hour), static_cast<uint16_t>(local.tm_min),
                   static_cast<uint16_t>(local.tm_sec),
                   static_cast<uint16_t>(nanoseconds / 10000000)};
}

}  // namespace quorveln
