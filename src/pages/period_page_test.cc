#include "pages/period_page.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/test_files.h"

namespace {

constexpr int kPeriodWidth = 5;
constexpr int kPeriodLines = 23;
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
    int missing = kPeriodWidth - static_cast<int>(text.size());
    return missing > 0 ? std::string(static_cast<size_t>(missing), ' ') + text : text;
  };
  std::string gridline_code = ColorCode(colors.back_color, '8');
  std::string bar_code = ColorCode(colors.bar_color, colors.bar_text_color);
  Assign(grid.cell[1][column], padded(layout.scale));
  for (int row = 2; row <= 11; ++row) {
    std::string cell;
    if (row < layout.top_bar_row) {
      std::string label = std::to_string((11 - row) * layout.label_step);
      int rule = kPeriodWidth - static_cast<int>(label.size());
      cell = gridline_code + std::string(static_cast<size_t>(rule), '\xC4') + label;
    } else if (row == layout.top_bar_row) {
      cell = bar_code + padded(layout.value);
    } else {
      cell = bar_code + std::string(kPeriodWidth, ' ');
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
      // The title of an empty period name, the shortest heading, in colours of a colour file:
      // 65535 calls, 0 messages, 9 uploads, 10 downloads, 100 new users.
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
    for (int column = 1; column <= 5; ++column) {
      FillColumn(grid, c.colors, column, c.columns[column - 1]);
    }
    // The lines still hold the totals page, or anything longer: every line is written whole.
    DisplayLines lines;
    for (int i = 1; i <= kDisplayLineCount; ++i) Assign(lines.line[i], std::string(200, 'x'));

    ComposePeriodPage(lines, grid, c.colors, MakeShortString<50>(c.name),
                      MakeShortString<50>(c.title));

    EXPECT_EQ(PageBytes(lines, kPeriodLines),
              ReadWholeFile(std::string(QUORVELN_TESTDATA) + "/" + c.file));
  }
}

}  // namespace
