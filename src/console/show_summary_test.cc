/*
 * Draws the summary box on a console with terminal output off and inspects the in-memory screen.
 * One test checks the whole screen, glyphs and colours, for typical numbers; the other runs a
 * table of unusual period names and counters and checks the one row each affects. Both begin with
 * the same statistics, and the expected colours of a row are written as strings with one hex digit
 * per cell.
 */
#include "console/show_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/cp437_unicode.h"
#include "console/console.h"

namespace quorveln {

namespace {

class ShowSummaryTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  // Called again for each table case, so that nothing from the previous box remains on the screen.
  void Start() { ConsoleStart(console, kSystemTerminal, ConsoleOutput::kOff); }
  Console console;
};

// The eight values all differ, so two counters swapped on the screen would show. `total_calls` has
// seven digits and fills its field exactly.
HostStatistics TypicalStats() {
  HostStatistics stats;
  stats.total_calls = 1234567;
  stats.total_users = 842;
  stats.total_files = 56789;
  stats.total_msgs = 98765;
  stats.period_calls = 321;
  stats.period_msgs = 45;
  stats.period_downloads = 6;
  stats.period_uploads = 1234;
  return stats;
}

// Returns the row's glyphs as UTF-8, without the trailing blanks.
std::string RowGlyphs(const ConsoleScreen& screen, int row) {
  std::string bytes;
  for (const ConsoleCell& cell : screen.cells[row - 1]) bytes += static_cast<char>(cell.ch);
  // For a blank row `npos` + 1 is 0, so everything is erased and the result is empty.
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return Cp437TextToUtf8(bytes);
}

// Returns the foreground colours of columns 22 to 59 (the box), one hex digit per cell.
std::string BoxForegrounds(const ConsoleScreen& screen, int row) {
  std::string colors;
  for (int column = 22; column <= 59; ++column) {
    // The colour indexes the digit string, so 8 gives '8' and 14 would give 'E'.
    colors += "0123456789ABCDEF"[screen.cells[row - 1][column - 1].foreground];
  }
  return colors;
}

// Builds runs of one colour digit each: {{2, '1'}, {5, '8'}} is "1188888".
std::string Runs(std::initializer_list<std::pair<int, char>> runs) {
  std::string colors;
  for (auto [count, digit] : runs) colors.append(static_cast<size_t>(count), digit);
  return colors;
}

// 21 blanks put the first glyph after them in column 22, the left side of the box.
const std::string kIndent(21, ' ');

TEST_F(ShowSummaryTest, DrawsTheBoxWithEveryNumberInItsPlace) {
  ShowSummary(console, MakeShortString<15>("Weekly"), TypicalStats());

  // Indexed by screen row, with element 0 unused. The rows after 16 are not listed and so are
  // empty strings, meaning they must be blank.
  const std::string rows[kConsoleRows + 1] = {
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      kIndent + "╒════════════════════════════════════╕",
      kIndent + "│         System Statistics          │",
      kIndent + "│                                    │",
      kIndent + "│ Total               Weekly         │",
      kIndent + "│                                    │",
      kIndent + "│ Calls : 1234567     Calls :    321 │",
      kIndent + "│ Users :     842     Msgs  :     45 │",
      kIndent + "│ Files :   56789     U/L's :   1234 │",
      kIndent + "│ Msgs  :   98765     D/L's :      6 │",
      kIndent + "╘════════════════════════════════════╛",
  };
  for (int row = 1; row <= kConsoleRows; ++row)
    EXPECT_EQ(RowGlyphs(console.screen, row), rows[row]) << row;

  // The colours, painted in the order the screen is drawn: the frame, then each text on top of
  // it.
  ConsoleCell colors[kConsoleRows + 1][kConsoleColumns + 1];
  // Both columns are inclusive, and a later call overrides an earlier one, just as later text
  // covers the frame.
  auto paint = [&](int row, int first, int last, uint8_t foreground, uint8_t background) {
    for (int column = first; column <= last; ++column) {
      colors[row][column].foreground = foreground;
      colors[row][column].background = background;
    }
  };
  for (int row = 7; row <= 16; ++row) paint(row, 22, 59, 1, 7);
  paint(8, 32, 48, 4, 7);
  paint(10, 24, 28, 8, 7);
  paint(10, 44, 49, 8, 7);
  // The label strings span columns 24 to 50, blanks included. The number fields are painted
  // afterwards at their full width, because the padding in front of a number has the number's
  // colour.
  for (int row = 12; row <= 15; ++row) {
    paint(row, 24, 50, 5, 7);
    paint(row, 32, 38, 0, 7);
    paint(row, 53, 57, 0, 7);
  }
  for (int row = 1; row <= kConsoleRows; ++row) {
    for (int column = 1; column <= kConsoleColumns; ++column) {
      const ConsoleCell& cell = console.screen.cells[row - 1][column - 1];
      ASSERT_EQ(cell.foreground, colors[row][column].foreground)
          << "column " << column << " row " << row;
      ASSERT_EQ(cell.background, colors[row][column].background)
          << "column " << column << " row " << row;
    }
  }

  // The cursor is home and the starting colours are back, so the next text is not written in the
  // box's colours.
  EXPECT_EQ(console.screen.cursor_column, 1);
  EXPECT_EQ(console.screen.cursor_row, 1);
  EXPECT_EQ(console.screen.foreground, 7);
  EXPECT_EQ(console.screen.background, 0);
}

// A case changes the typical statistics through `adjust` and names the one row to check. Lambdas
// without captures convert to this function pointer.
struct EdgeCase {
  const char* period_name;
  void (*adjust)(HostStatistics&);
  int row;
  const char* glyphs;       // the whole row
  std::string foregrounds;  // columns 22 to 59
};

// For the cases where the period name alone is under test.
void KeepTypical(HostStatistics&) {}

TEST_F(ShowSummaryTest, EdgesOfTheHeadingAndTheNumbers) {
  // The runs add up to 38 cells: the frame and a blank, 8 label cells, 7 of the total, 12 more
  // label cells in columns 39 to 50, 2 blanks, 5 of the counter, then a blank and the frame.
  const std::string kTypicalRow12Colors =
      Runs({{2, '1'}, {8, '5'}, {7, '0'}, {12, '5'}, {2, '1'}, {5, '0'}, {2, '1'}});
  // A 15-letter name reaches column 58 and touches the frame. The totals 12345678 and -1234567
  // have eight characters, so they take one cell from the label blanks: the run of '0' grows to 8
  // and the next run of '5' shrinks to 11. With an empty name the frame colour runs from column 29
  // to the right side.
  const EdgeCase cases[] = {
      {"NONE", KeepTypical, 10, "│ Total               Quick          │",
       Runs({{2, '1'}, {5, '8'}, {15, '1'}, {5, '8'}, {11, '1'}})},
      // Only the exact upper-case name means the quick run.
      {"none", KeepTypical, 10, "│ Total               none           │",
       Runs({{2, '1'}, {5, '8'}, {15, '1'}, {4, '8'}, {12, '1'}})},
      {"None", KeepTypical, 10, "│ Total               None           │",
       Runs({{2, '1'}, {5, '8'}, {15, '1'}, {4, '8'}, {12, '1'}})},
      {"", KeepTypical, 10, "│ Total                              │",
       Runs({{2, '1'}, {5, '8'}, {31, '1'}})},
      {"ABCDEFGHIJKLMNO", KeepTypical, 10, "│ Total               ABCDEFGHIJKLMNO│",
       Runs({{2, '1'}, {5, '8'}, {15, '1'}, {15, '8'}, {1, '1'}})},
      {"Weekly", [](HostStatistics& s) { s.total_calls = 12345678; }, 12,
       "│ Calls : 12345678    Calls :    321 │",
       Runs({{2, '1'}, {8, '5'}, {8, '0'}, {11, '5'}, {2, '1'}, {5, '0'}, {2, '1'}})},
      {"Weekly", [](HostStatistics& s) { s.total_calls = -42; }, 12,
       "│ Calls :     -42     Calls :    321 │", kTypicalRow12Colors},
      {"Weekly", [](HostStatistics& s) { s.total_calls = -1234567; }, 12,
       "│ Calls : -1234567    Calls :    321 │",
       Runs({{2, '1'}, {8, '5'}, {8, '0'}, {11, '5'}, {2, '1'}, {5, '0'}, {2, '1'}})},
      {"Weekly", [](HostStatistics& s) { s.period_calls = 0; }, 12,
       "│ Calls : 1234567     Calls :      0 │", kTypicalRow12Colors},
      {"Weekly", [](HostStatistics& s) { s.period_calls = 65535; }, 12,
       "│ Calls : 1234567     Calls :  65535 │", kTypicalRow12Colors},
  };
  for (const EdgeCase& c : cases) {
    // The failure message names the case, since several share the name "Weekly" and the same row.
    SCOPED_TRACE(std::string("name \"") + c.period_name + "\", row " + std::to_string(c.row));
    Start();
    // A fresh copy for each case, so one adjustment does not carry over into the next.
    HostStatistics stats = TypicalStats();
    c.adjust(stats);
    ShowSummary(console, MakeShortString<15>(c.period_name), stats);
    EXPECT_EQ(RowGlyphs(console.screen, c.row), kIndent + c.glyphs);
    EXPECT_EQ(BoxForegrounds(console.screen, c.row), c.foregrounds);
  }
}

}  // namespace

}  // namespace quorveln
