#include "platform/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorveln {

namespace {

// When a fixed clock installed inside another is removed, the outer one's date and time come
// back, not the real ones.
TEST(ScopedFixedClockTest, LeavingTheInnerOneGivesBackTheOuter) {
  ScopedFixedClock outer({2025, 1, 4, 6}, {9, 5, 3});
  {
    ScopedFixedClock inner({1992, 12, 31, 4}, {23, 59, 59});
    EXPECT_EQ(GetDate().year, 1992);
    EXPECT_EQ(GetTime().hour, 23);
  }
  CalendarDate date = GetDate();
  ClockTime time = GetTime();
  EXPECT_EQ((std::vector<int>{date.year, date.month, date.day, date.day_of_week}),
            (std::vector<int>{2025, 1, 4, 6}));
  EXPECT_EQ((std::vector<int>{time.hour, time.minute, time.second}), (std::vector<int>{9, 5, 3}));
}

}  // namespace

}  // namespace quorveln
