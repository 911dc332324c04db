#pragma once
// The calendar and the clock, local time. Tests fix both.

#include <cstdint>

namespace quorveln {

struct CalendarDate {
  uint16_t year = 0;
  uint16_t month = 0;        // 1 to 12
  uint16_t day = 0;          // 1 to 31
  uint16_t day_of_week = 0;  // 0 = Sunday
};

struct ClockTime {
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t hundredths = 0;  // of the second, where the system tells (0 where it does not)
};

/// Today's date and the current time: the operating system's, unless a test has fixed them.
CalendarDate GetDate();
ClockTime GetTime();

/// The operating system's own date and time.
CalendarDate NativeDate();
ClockTime NativeTime();

/// Makes GetDate and GetTime return these values for the life of a scope, then restores what
/// they returned before.
struct ScopedFixedClock {
  ScopedFixedClock(const CalendarDate& fixed_date, const ClockTime& fixed_time);
  ~ScopedFixedClock();
  ScopedFixedClock(const ScopedFixedClock&) = delete;
  ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;

  CalendarDate date;
  ClockTime time;
  const ScopedFixedClock* previous;
};

}  // namespace quorveln
