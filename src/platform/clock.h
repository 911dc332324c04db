#pragma once
// The calendar and the clock, local time. Tests fix both.

#include <cstdint>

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
};

CalendarDate GetDate();
ClockTime GetTime();

/// From now on GetDate and GetTime give these values; UnfixClock returns to the real clock.
void FixClock(const CalendarDate& date, const ClockTime& time);
void UnfixClock();
