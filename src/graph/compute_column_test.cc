/*
 * Checks ComputeColumn and ColumnRangeFailure cell by cell. Compute makes one call on a grid
 * filled with junk text, checks that the neighbouring columns still hold that junk, and hands back
 * the computed column from row 1 down. The expected column is either spelled out in full or built
 * by ExpectedColumn from a table entry, with its own arithmetic instead of the drawing code's.
 * Values beyond the limits have tests of their own, since they must leave the grid alone.
 */
#include "graph/compute_column.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "testing/test_files.h"

namespace quorveln {

namespace {

const std::string kRule = "\xC4";  // ─

// Returns a grid with every cell filled with text no call would write, so that an untouched cell
// stands out.
CellGrid JunkGrid() {
  CellGrid grid;
  for (int row = 1; row <= kGridRows; ++row) {
    for (int col = 1; col <= kGridColumns; ++col) {
      // The text names its own row and column, so a cell copied from another place is noticed as
      // well as an overwritten one.
      Assign(grid.cell[row][col], "junk" + std::to_string(row) + "/" + std::to_string(col) + "!!");
    }
  }
  return grid;
}

// The grid counts rows from 1 and the vector from 0: element 0 is the scale cell of row 1, element
// 10 the bottom row 11.
std::vector<std::string> ColumnOf(const CellGrid& grid, int col) {
  std::vector<std::string> cells;
  for (int row = 1; row <= kGridRows; ++row) cells.emplace_back(grid.cell[row][col].view());
  return cells;
}

void ExpectOtherColumnsUntouched(const CellGrid& grid, int col) {
  // The comparison works because JunkGrid gives the same text on each call.
  CellGrid junk = JunkGrid();
  for (int other = 1; other <= kGridColumns; ++other) {
    if (other == col) continue;
    EXPECT_EQ(ColumnOf(grid, other), ColumnOf(junk, other)) << "column " << other;
  }
}

std::vector<std::string> Compute(uint8_t graph_type, int32_t value, int col,
                                 const ColorSlots& colors = ColorSlots{}) {
  CellGrid grid = JunkGrid();
  ComputeColumn(grid, colors, graph_type, value, static_cast<uint8_t>(col));
  ExpectOtherColumnsUntouched(grid, col);
  return ColumnOf(grid, col);
}

// 42 lies in the band from 10 to 99, so the scale is (42 / 10 + 1) * 10 = 50 and the label step is
// 1. The bar follows the second digit, 2, and its top is in row 11 - 2 = 9, which is element 8
// here.
TEST(ComputeColumnTest, TotalsValue42CharacterForCharacter) {
  const std::string r6 = kRule + kRule + kRule + kRule + kRule + kRule;
  const std::vector<std::string> expected = {
      "     50",         "@08@" + r6 + "9", "@08@" + r6 + "8", "@08@" + r6 + "7",
      "@08@" + r6 + "6", "@08@" + r6 + "5", "@08@" + r6 + "4", "@08@" + r6 + "3",
      "@4E@     42",     "@4E@       ",     "@4E@       ",
  };
  EXPECT_EQ(Compute(kTotalsGraph, 42, 2), expected);
}

// For 250 the scale is (250 / 100 + 1) * 100 = 300 and the label step 10. The digit 5 puts the
// bar's top in row 6, with five plain bar cells below it. Two-digit labels leave room for three
// rules in a width of 5.
TEST(ComputeColumnTest, PeriodValue250CharacterForCharacter) {
  const std::string r3 = kRule + kRule + kRule;
  const std::vector<std::string> expected = {
      "  300",     "@08@" + r3 + "90", "@08@" + r3 + "80", "@08@" + r3 + "70", "@08@" + r3 + "60",
      "@4E@  250", "@4E@     ",        "@4E@     ",        "@4E@     ",        "@4E@     ",
      "@4E@     ",
  };
  EXPECT_EQ(Compute(kPeriodGraph, 250, 5), expected);
}

struct ColumnCase {
  uint8_t graph_type;
  int32_t value;
  // Given whole, padding included, because a scale maximum may be wider than the column: 10000000
  // has 8 characters in a totals column of 7.
  const char* scale_cell;
  int label_step;
  int bar_top_row;  // 0: no bar
  const char* top_bar_text;
};

// Returns the expected column for the case, with gridline labels (11 - row) * step padded with
// rules.
std::vector<std::string> ExpectedColumn(const ColumnCase& c) {
  const size_t width = c.graph_type == kTotalsGraph ? 7 : 5;
  std::vector<std::string> cells = {c.scale_cell};
  for (int row = 2; row <= 11; ++row) {
    if (c.bar_top_row != 0 && row == c.bar_top_row) {
      std::string text = c.top_bar_text;
      // The text must not be longer than the width, or the unsigned subtraction wraps around to a
      // huge count.
      cells.push_back("@4E@" + std::string(width - text.size(), ' ') + text);
    } else if (c.bar_top_row != 0 && row > c.bar_top_row) {
      cells.push_back("@4E@" + std::string(width, ' '));
    } else {
      std::string label = std::to_string((11 - row) * c.label_step);
      std::string rule;
      for (size_t i = label.size(); i < width; ++i) rule += kRule;
      cells.push_back("@08@" + rule + label);
    }
  }
  return cells;
}

TEST(ComputeColumnTest, BandEdges) {
  // The values sit on both sides of each change of band. 49 fills the column up to row 2, while 50
  // has the digit 0 and still gets a one-row bar. For 1234567 the third digit, 3, gives row 8 and
  // the scale is (12 + 1) * 100000 = 1300000. Negative values start with "-", which is no digit,
  // so they draw no bar.
  const ColumnCase cases[] = {
      {kTotalsGraph, 0, "     10", 1, 0, ""},
      {kTotalsGraph, 7, "     10", 1, 4, "7"},
      {kTotalsGraph, 9, "     10", 1, 2, "9"},
      {kTotalsGraph, 10, "     20", 1, 11, "10"},
      {kTotalsGraph, 49, "     50", 1, 2, "49"},
      {kTotalsGraph, 50, "     60", 1, 11, "50"},
      {kTotalsGraph, 99, "    100", 1, 2, "99"},
      {kTotalsGraph, 100, "    200", 10, 11, "100"},
      {kTotalsGraph, 999, "   1000", 10, 2, "999"},
      {kTotalsGraph, 1000, "   2000", 100, 11, "1000"},
      {kTotalsGraph, 4567, "   5000", 100, 6, "4567"},    // 4 digits: the second one
      {kTotalsGraph, 12345, "  13000", 100, 8, "12345"},  // 5 digits: the third one
      {kTotalsGraph, 99999, " 100000", 100, 2, "99999"},
      {kTotalsGraph, 100000, " 200000", 1000, 11, "100000"},
      {kTotalsGraph, 123456, " 200000", 1000, 9, "123456"},
      {kTotalsGraph, 1234567, "1300000", 1000, 8, "1234567"},
      {kTotalsGraph, 9900000, "10000000", 1000, 11, "9900000"},
      {kTotalsGraph, 9999999, "10000000", 1000, 2, "9999999"},
      {kTotalsGraph, -5, "     10", 1, 0, ""},
      {kTotalsGraph, INT_MIN, "     10", 1, 0, ""},
      {kPeriodGraph, 0, "   10", 1, 0, ""},
      {kPeriodGraph, 5, "   10", 1, 6, "5"},
      {kPeriodGraph, 250, "  300", 10, 6, "250"},
      {kPeriodGraph, 65535, "66000", 100, 6, "65535"},
      {kPeriodGraph, 99999, "100000", 100, 2, "99999"},
  };
  int col = 0;
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int{c.graph_type} << " value " << c.value);
    // Cycles through columns 1 to 5, so that the cases do not all land in the same one.
    col = col % kGridColumns + 1;
    EXPECT_EQ(Compute(c.graph_type, c.value, col), ExpectedColumn(c));
  }
}

TEST(ComputeColumnTest, ColourDigitsAreCopiedAsTheyStand) {
  ColorSlots colors;
  colors.back_color = '1';
  colors.bar_color = 'e';
  // Not a colour digit, but what a slot holds when the colour file ends too early. It must come
  // through unchanged.
  colors.bar_text_color = '\x1A';
  colors.frame_color = 'X';  // not used by the grid
  colors.scale_color = 'Y';
  std::vector<std::string> cells = Compute(kPeriodGraph, 5, 1, colors);
  EXPECT_EQ(cells[0], "   10");
  EXPECT_EQ(cells[1], "@18@" + kRule + kRule + kRule + kRule + "9");
  // Value 5 puts the bar's top in row 11 - 5 = 6, which is element 5. The hex escape stops at "@",
  // so the colour code is still four characters.
  EXPECT_EQ(cells[5], "@e\x1A@    5");
  EXPECT_EQ(cells[10], "@e\x1A@     ");
}

TEST(ComputeColumnTest, LaterCallRewritesEveryCellOfItsColumn) {
  CellGrid grid = JunkGrid();
  // A full-height totals bar, then a narrower period column with no bar over it.
  ComputeColumn(grid, ColorSlots{}, kTotalsGraph, 99999, 3);
  // The first call drew its bar from row 2 down, as the third digit of 99999 is 9. A value of 0
  // has no bar, so here each of those cells has to turn back into a gridline.
  ComputeColumn(grid, ColorSlots{}, kPeriodGraph, 0, 3);
  ExpectOtherColumnsUntouched(grid, 3);
  EXPECT_EQ(ColumnOf(grid, 3), Compute(kPeriodGraph, 0, 3));
}

TEST(ColumnRangeFailureTest, NamesTheLimitTheValueBreaks) {
  const std::string period = "Statistics out of range (greater than 99,999).";
  const std::string totals = "Statistics out of range (greater than 9,999,999).";
  struct Case {
    uint8_t graph_type;
    int32_t value;
    std::string message;
  };
  // An empty message means in range. 10000000 on the period graph breaks both limits and must name
  // the larger one, which is checked first.
  const Case cases[] = {
      {kPeriodGraph, 99999, ""},       {kPeriodGraph, 100000, period},
      {kPeriodGraph, 9999999, period}, {kPeriodGraph, 10000000, totals},
      {kPeriodGraph, -1, ""},          {kTotalsGraph, 100000, ""},
      {kTotalsGraph, 9999999, ""},     {kTotalsGraph, 10000000, totals},
      {kTotalsGraph, INT_MAX, totals}, {kTotalsGraph, INT_MIN, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColumnRangeFailure(c.graph_type, c.value), c.message)
        << "type " << int{c.graph_type} << " value " << c.value;
  }
}

TEST(ComputeColumnTest, OutOfRangeValueDrawsNothing) {
  // A new grid's cells are expected to be empty, so one marked cell and ten empty ones show that
  // neither call wrote to column 1. Both values are the first beyond their graph's limit.
  CellGrid grid;
  Assign(grid.cell[1][1], "kept");
  ComputeColumn(grid, ColorSlots{}, kPeriodGraph, 100000, 1);
  ComputeColumn(grid, ColorSlots{}, kTotalsGraph, 10000000, 1);
  EXPECT_EQ(grid.cell[1][1].view(), "kept");
  for (int row = 2; row <= kGridRows; ++row) EXPECT_EQ(grid.cell[row][1].view(), "");
}

}  // namespace

}  // namespace quorveln
