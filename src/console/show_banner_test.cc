/*
 * Draws the banner on a console whose terminal output is off and compares the in-memory screen
 * with hand-worked layouts. For each title the test starts a fresh console, checks the glyphs of
 * the whole screen, then the colours of every cell, and last the cursor and the attributes left
 * behind. The length of the credit line is tested by itself, because the expected columns depend
 * on it.
 */
#include "console/show_banner.h"

#include <gtest/gtest.h>

#include <string>

#include "common/cp437_unicode.h"
#include "console/console.h"

namespace quorveln {

namespace {

class ShowBannerTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  // Also called inside a test, so that a case does not see the banner drawn by the one before.
  void Start() { ConsoleStart(console, kSystemTerminal, ConsoleOutput::kOff); }
  Console console;
};

// Takes a string and not a `char`, because a box glyph is several bytes in UTF-8.
std::string Repeat(std::string_view glyph, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += glyph;
  return text;
}

// Returns a row, counted from 1, as UTF-8 without its trailing blanks. On a blank row
// `find_last_not_of` gives `npos`, and adding 1 wraps to 0, so the whole string is erased.
std::string RowGlyphs(const ConsoleScreen& screen, int row) {
  std::string bytes;
  for (const ConsoleCell& cell : screen.cells[row - 1]) bytes += static_cast<char>(cell.ch);
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return Cp437TextToUtf8(bytes);
}

TEST(BannerCreditLineTest, IsFortyCharactersWithTheYear) {
  EXPECT_EQ(BannerCreditLine("1997"), "Copyright (c) 1997, Harrow Lane Software");
  // 14 characters before the year, 4 for the year, 2 for the comma and blank, and 20 for the name
  // make 40.
  EXPECT_EQ(BannerCreditLine("2025").size(), 40u);
}

// Columns count from 1 and both ends belong to the box: with 42 fill characters from column 19,
// the right side is at 19 + 42 + 1 = 62.
struct BannerCase {
  uint8_t background, frame_color, text_color;
  const char* title;
  int left;   // first column of the box
  int right;  // last column of the box
  int title_column;
  std::string rows[5];  // rows 1 to 4, index 0 unused
};

TEST_F(ShowBannerTest, DrawsTheFramedTitleAndCreditLine) {
  const std::string credit = "Copyright (c) 1997, Harrow Lane Software";
  // The 16-character title starts at (80 - 18) / 2 + 2 = 33, the 41-character one at (80 - 43) / 2
  // + 2 = 20; both divisions are integer ones.
  const BannerCase cases[] = {
      // The run's own banner: W = 42, C = 19.
      {1,
       8,
       14,
       "Quorvelian v1.20",
       19,
       62,
       33,
       {"", std::string(18, ' ') + "╒" + Repeat("═", 42) + "╕",
        std::string(18, ' ') + "│             Quorvelian v1.20             │",
        std::string(18, ' ') + "│ " + credit + " │",
        std::string(18, ' ') + "╘" + Repeat("═", 42) + "╛"}},
      // A title longer than the credit line widens the box to W = 43, C = 18; the credit line,
      // centred by the same rule, stays in its column.
      {4,
       15,
       0,
       "A title of forty-one characters, no less.",
       18,
       62,
       20,
       {"", std::string(17, ' ') + "╒" + Repeat("═", 43) + "╕",
        std::string(17, ' ') + "│ A title of forty-one characters, no less. │",
        std::string(17, ' ') + "│  " + credit + " │",
        std::string(17, ' ') + "╘" + Repeat("═", 43) + "╛"}},
  };
  for (const BannerCase& c : cases) {
    SCOPED_TRACE(c.title);
    Start();
    ShowBanner(console, c.background, c.frame_color, c.text_color, c.title, "1997");
    for (int row = 1; row <= 4; ++row)
      EXPECT_EQ(RowGlyphs(console.screen, row), c.rows[row]) << row;
    // The rows below the box must stay blank.
    for (int row = 5; row <= kConsoleRows; ++row)
      EXPECT_EQ(RowGlyphs(console.screen, row), "") << row;

    // The last column of the title, inclusive: 33 + 16 - 1 = 48 in the first case.
    const int title_end = c.title_column + static_cast<int>(std::string_view(c.title).size()) - 1;
    for (int row = 1; row <= kConsoleRows; ++row) {
      for (int column = 1; column <= kConsoleColumns; ++column) {
        bool in_box = row <= 4 && column >= c.left && column <= c.right;
        // Blanks inside a text count as text and carry its colour. The credit line takes columns
        // 21 to 60 in both cases, as its length does not change.
        bool in_text = (row == 2 && column >= c.title_column && column <= title_end) ||
                       (row == 3 && column >= 21 && column <= 60);
        // Text wins over frame, and cells outside the box keep the starting 7 on 0.
        uint8_t foreground = in_text ? c.text_color : in_box ? c.frame_color : 7;
        uint8_t background = in_box ? c.background : 0;
        const ConsoleCell& cell = console.screen.cells[row - 1][column - 1];
        ASSERT_EQ(cell.foreground, foreground) << "column " << column << " row " << row;
        ASSERT_EQ(cell.background, background) << "column " << column << " row " << row;
      }
    }
    // Two line ends after the credit line on row 3 lead to row 5.
    EXPECT_EQ(console.screen.cursor_column, 1);
    EXPECT_EQ(console.screen.cursor_row, 5);
    EXPECT_EQ(console.screen.foreground, 7);
    EXPECT_EQ(console.screen.background, 0);
  }
}

}  // namespace

}  // namespace quorveln
