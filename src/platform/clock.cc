/*
 * Takes the date and time from the innermost live fixed clock, else from the system; clocks link
 * to their predecessors, so they must be destroyed in reverse order of creation.
 */
#include "platform/clock.h"

namespace quorveln {

namespace {
const ScopedFixedClock* g_fixed = nullptr;
}  // namespace

CalendarDate GetDate() { return g_fixed != nullptr ? g_fixed->date : NativeDate(); }

ClockTime GetTime() { return g_fixed != nullptr ? g_fixed->time : NativeTime(); }

ScopedFixedClock::ScopedFixedClock(const CalendarDate& fixed_date, const ClockTime& fixed_time)
    : date(fixed_date), time(fixed_time), previous(g_fixed) {
  g_fixed = this;
}

ScopedFixedClock::~ScopedFixedClock() { g_fixed = previous; }

}  // namespace quorveln
