#include <windows.h>

#include "platform/clock.h"

namespace quorveln {

CalendarDate NativeDate() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  // wDayOfWeek counts from Sunday, as DOS does.
  return CalendarDate{local.wYear, local.wMonth, local.wDay, local.wDayOfWeek};
}

ClockTime NativeTime() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return ClockTime{local.wHour, local.wMinute, local.wSecond,
                   static_cast<WORD>(local.wMilliseconds / 10)};
}

}  // namespace quorveln
