#include "pages/totals_page.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/test_files.h"

namespace {

constexpr int kTotalsWidth = 7;
constexpr int kTotalsLines = 22;
constexpr int kNoBar = 12;

// One column as the graph engine leaves it: rows 2 up to the top bar row are gridlines labelled
// (11 - row) x step, the top bar row holds the value, the rows under it are plain bar cells.
struct ColumnLayout {
  std::string scale;
  int label_step;
  int top_bar_row;  // kNoBar: gridlines all the way down
  std::string value;
};

void FillColumn(CellGrid& grid, const ColorSlots& colors, int column, const ColumnLayout& layout) {
  auto padded = [](const std::string& text) {
    int missing = kTotalsWidth - static_cast<int>(text.size());
    return missing > 0 ? std::string(static_cast<size_t>(missing), ' ') + text : text;
  };
  std::string gridline_code = ColorCode(colors.back_color, '8');
  std::string bar_code = ColorCode(colors.bar_color, colors.bar_text_color);
  Assign(grid.cell[1][column], padded(layout.scale));
  for (int row = 2; row <= 11; ++row) {
    std::string cell;
    if (row < layout.top_bar_row) {
      std::string label = std::to_string((11 - row) * layout.label_step);
      int rule = kTotalsWidth - static_cast<int>(label.size());
      cell = gridline_code + std::string(static_cast<size_t>(rule), '\xC4') + label;
    } else if (row == layout.top_bar_row) {
      cell = bar_code + padded(layout.value);
    } else {
      cell = bar_code + std::string(kTotalsWidth, ' ');
    }
    Assign(grid.cell[row][column], cell);
  }
}

std::string PageBytes(const DisplayLines& lines, int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    bytes.append(lines.line[i].view());
    bytes += "\r\n";
  }
  return bytes;
}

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
      // colours of a colour file.
      {"totals_long_name.bbs",
       kLongName,
       NightColors(),
       {{"10", 1, kNoBar, ""},
        {"10", 1, 4, "7"},
        {"2000", 100, 11, "1000"},
        {"100000", 1000, 2, "99999"}}},
      // 9950000 calls: the scale line stands one column wider. 123456 users, 12345 files,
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
    for (int column = 1; column <= 4; ++column) {
      FillColumn(grid, c.colors, column, c.columns[column - 1]);
    }
    // Column 5 is the period graph's; whatever it holds stays off this page.
    for (int row = 1; row <= kGridRows; ++row) Assign(grid.cell[row][5], "@4Eleftover");
    DisplayLines lines;
    for (int i = 1; i <= kDisplayLineCount; ++i) Assign(lines.line[i], std::string(200, 'x'));

    ComposeTotalsPage(lines, grid, c.colors, MakeShortString<50>(c.name),
                      MakeShortString<50>("System Statistics"));

    EXPECT_EQ(PageBytes(lines, kTotalsLines),
              ReadWholeFile(std::string(QUORVELN_TESTDATA) + "/" + c.file));
    EXPECT_EQ(lines.line[23].view(), std::string(200, 'x')) << "line 23 is not the page's";
  }
}

}  // namespace
