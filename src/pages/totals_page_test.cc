#include "pages/totals_page.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/page_test_support.h"

namespace quorveln {

namespace {

constexpr int kTotalsWidth = 7;
constexpr int kTotalsLines = 22;

ColorSlots NightColors() {
  ColorSlots colors = DefaultColorSlots();
  colors.back_color = '1';
  colors.frame_color = 'F';
  colors.title_color = 'D';
  colors.heading_color = 'B';
  colors.scale_color = 'A';
  colors.bar_color = '2';
  colors.bar_text_color = 'F';
  return colors;
}

struct GoldenCase {
  const char* file;
  std::string name;
  ColorSlots colors;
  ColumnLayout columns[4];
};

TEST(ComposeTotalsPageTest, MatchesGoldenPages) {
  const std::string kLongName = "THE LONGEST BOARD NAME ON THE NORTHERN DIAL-UP NET";
  ASSERT_EQ(kLongName.size(), 50u);
  const GoldenCase cases[] = {
      // 12345 calls, 42 users, 250 files, 5 messages.
      {"totals_the_board.bbs",
       "THE BOARD",
       DefaultColorSlots(),
       {{"13000", 100, 8, "12345"}, {"50", 1, 9, "42"}, {"300", 10, 6, "250"}, {"10", 1, 6, "5"}}},
      // The name's last character is cut; 0 calls, 7 users, 1000 files, 99999 messages, in
      // colours from a colour file.
      {"totals_long_name.bbs",
       kLongName,
       NightColors(),
       {{"10", 1, kNoBar, ""},
        {"10", 1, 4, "7"},
        {"2000", 100, 11, "1000"},
        {"100000", 1000, 2, "99999"}}},
      // 9950000 calls, so the scale line is one column wider. 123456 users, 12345 files,
      // 42 messages.
      {"totals_wide_scale.bbs",
       "THE BOARD",
       DefaultColorSlots(),
       {{"10000000", 1000, 6, "9950000"},
        {"200000", 1000, 9, "123456"},
        {"13000", 100, 8, "12345"},
        {"50", 1, 9, "42"}}},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.file);
    CellGrid grid;
    FillColumns(grid, c.colors, kTotalsWidth, c.columns);
    // Column 5 belongs to the period graph; whatever it holds stays off this page.
    for (int row = 1; row <= kGridRows; ++row) Assign(grid.cell[row][5], "@4Eleftover");
    DisplayLines lines;
    for (int i = 1; i <= kDisplayLineCount; ++i) Assign(lines.line[i], std::string(200, 'x'));

    ComposeTotalsPage(lines, grid, c.colors, MakeShortString<50>(c.name),
                      MakeShortString<50>("System Statistics"));

    EXPECT_EQ(PageBytes(lines, kTotalsLines), ReadGoldenFile(c.file));
    EXPECT_EQ(lines.line[23].view(), std::string(200, 'x')) << "line 23 is not the page's";
  }
}

}  // namespace

}  // namespace quorveln
