#include "pages/period_page.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/page_test_support.h"

namespace quorveln {

namespace {

constexpr int kPeriodWidth = 5;
constexpr int kPeriodLines = 23;

ColorSlots HarbourColors() {
  ColorSlots colors = DefaultColorSlots();
  colors.back_color = '1';
  colors.frame_color = 'B';
  colors.title_color = 'F';
  colors.heading_color = 'A';
  colors.scale_color = '2';
  colors.bar_color = '5';
  colors.bar_text_color = 'F';
  return colors;
}

struct GoldenCase {
  const char* file;
  std::string name;
  std::string title;
  ColorSlots colors;
  ColumnLayout columns[5];
};

TEST(ComposePeriodPageTest, MatchesGoldenPages) {
  const GoldenCase cases[] = {
      // 250 calls, 42 messages, 5 uploads, 0 downloads, 7 new users.
      {"period_daily.bbs",
       "THE BOARD",
       "Daily statistics",
       DefaultColorSlots(),
       {{"300", 10, 6, "250"},
        {"50", 1, 9, "42"},
        {"10", 1, 6, "5"},
        {"10", 1, kNoBar, ""},
        {"10", 1, 4, "7"}}},
      // The title for an empty period name, the shortest heading, in colours from a colour
      // file: 65535 calls, 0 messages, 9 uploads, 10 downloads, 100 new users.
      {"period_custom_colors.bbs",
       "NODE ONE",
       " statistics",
       HarbourColors(),
       {{"66000", 100, 6, "65535"},
        {"10", 1, kNoBar, ""},
        {"10", 1, 2, "9"},
        {"20", 1, 11, "10"},
        {"200", 10, 11, "100"}}},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.file);
    CellGrid grid;
    FillColumns(grid, c.colors, kPeriodWidth, c.columns);
    // The lines still hold the totals page, or anything longer, so every line must be written
    // in full.
    DisplayLines lines;
    for (int i = 1; i <= kDisplayLineCount; ++i) Assign(lines.line[i], std::string(200, 'x'));

    ComposePeriodPage(lines, grid, c.colors, MakeShortString<50>(c.name),
                      MakeShortString<50>(c.title));

    EXPECT_EQ(PageBytes(lines, kPeriodLines), ReadGoldenFile(c.file));
  }
}

}  // namespace

}  // namespace quorveln
