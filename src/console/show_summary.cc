/*
 * Paints the statistics box in layers: the frame with its blank inside, then the title, headings,
 * labels and numbers. Later layers overwrite cells of earlier ones, so the frame must be drawn
 * first. The background is set once and stays in force while each layer picks its own foreground.
 * The positions are fixed and depend on one another, so moving one column or row means checking
 * the rest.
 */
#include "console/show_summary.h"

#include <string>

#include "common/cp437.h"
#include "console/console.h"

namespace quorveln {

namespace {

constexpr int kBoxLeft = 22;
constexpr int kBoxTop = 7;
constexpr int kBoxBottom = 16;
// With a border on each side the box covers columns 22 to 59, leaving 23 to 58 for text.
constexpr int kInnerWidth = 36;
constexpr int kLabelColumn = 24;
constexpr int kTotalColumn = 32;
constexpr int kTotalWidth = 7;
constexpr int kPeriodColumn = 53;
constexpr int kPeriodWidth = 5;
constexpr int kFirstLabelRow = 12;
constexpr int kTitleColumn = 32;
// A period name of the full 15 characters ends at column 58, just inside the right border.
constexpr int kPeriodHeadingColumn = 44;

constexpr uint8_t kFrameColor = 1;     // blue
constexpr uint8_t kBoxBackground = 7;  // light grey
constexpr uint8_t kTitleColor = 4;     // red
constexpr uint8_t kHeadingColor = 8;   // dark grey
constexpr uint8_t kLabelColor = 5;     // magenta
constexpr uint8_t kNumberColor = 0;    // black

// Each line holds both labels of a row. The second starts 20 characters in, at column 24 + 20 =
// 44, under the period heading, so the spacing inside the strings is part of the layout.
constexpr std::string_view kLabelLines[4] = {
    "Calls :             Calls :",
    "Users :             Msgs  :",
    "Files :             U/L's :",
    "Msgs  :             D/L's :",
};

void WriteAt(Console& console, int column, int row, std::string_view text) {
  ConsoleGotoXY(console, column, row);
  ConsoleWrite(console, text);
}

void DrawBoxRow(Console& console, int row, char left, char fill, char right) {
  ConsoleGotoXY(console, kBoxLeft, row);
  ConsoleWriteBoxRow(console, left, fill, right, kInnerWidth);
}

void DrawFrame(Console& console) {
  DrawBoxRow(console, kBoxTop, kBoxTopLeft, kBoxDoubleLine, kBoxTopRight);
  ConsoleLineEnd(console);
  for (int row = kBoxTop + 1; row < kBoxBottom; ++row) {
    DrawBoxRow(console, row, kBoxSide, ' ', kBoxSide);
  }
  DrawBoxRow(console, kBoxBottom, kBoxBottomLeft, kBoxDoubleLine, kBoxBottomRight);
}

// Numbers wider than their field are not cut but run on to the right. Even the 11 characters of
// the lowest int32_t end at column 42, short of the label at 44, and a uint16_t needs at most 5
// digits.
void WriteNumbers(Console& console, int row, int32_t total, uint16_t period) {
  ConsoleGotoXY(console, kTotalColumn, row);
  ConsoleWriteNumber(console, total, kTotalWidth);
  ConsoleGotoXY(console, kPeriodColumn, row);
  ConsoleWriteNumber(console, period, kPeriodWidth);
}

}  // namespace

void ShowSummary(Console& console, const ShortString<15>& period_name,
                 const HostStatistics& stats) {
  ConsoleSetForeground(console, kFrameColor);
  ConsoleSetBackground(console, kBoxBackground);
  DrawFrame(console);

  ConsoleSetForeground(console, kTitleColor);
  WriteAt(console, kTitleColumn, 8, "System Statistics"sv);

  ConsoleSetForeground(console, kHeadingColor);
  WriteAt(console, kLabelColumn, 10, "Total"sv);
  // Only the exact name "NONE" means the quick run; "none" is shown as it is.
  WriteAt(console, kPeriodHeadingColumn, 10,
          period_name.view() == "NONE"sv ? "Quick"sv : period_name.view());

  ConsoleSetForeground(console, kLabelColor);
  // Fills rows 12 to 15; the bottom border is on row 16.
  for (int i = 0; i < 4; ++i) WriteAt(console, kLabelColumn, kFirstLabelRow + i, kLabelLines[i]);

  // The host stores downloads before uploads, but the labels list uploads first.
  ConsoleSetForeground(console, kNumberColor);
  WriteNumbers(console, kFirstLabelRow, stats.total_calls, stats.period_calls);
  WriteNumbers(console, kFirstLabelRow + 1, stats.total_users, stats.period_msgs);
  WriteNumbers(console, kFirstLabelRow + 2, stats.total_files, stats.period_uploads);
  WriteNumbers(console, kFirstLabelRow + 3, stats.total_msgs, stats.period_downloads);

  // Also flushes the finished box to the terminal when the console is drawing.
  ConsoleRestore(console);
  ConsoleGotoXY(console, 1, 1);
}

}  // namespace quorveln
