#include "pages/totals_page.h"

#include <string>

#include "common/cp437.h"
#include "pages/compose_heading.h"
#include "pages/credit_line.h"

namespace {

constexpr int kGraphColumns = 4;
constexpr int kCellWidth = 7;
constexpr int kFirstBarLine = 9;  // shows grid row 2
constexpr int kLastBarLine = 18;  // shows grid row 11
constexpr int kFrameInnerWidth = 61;
constexpr std::string_view kMargin = "        ";
constexpr std::string_view kGap = "     ";

std::string Run(int count, char c) { return std::string(static_cast<size_t>(count), c); }
std::string One(char c) { return std::string(1, c); }

std::string FrameCode(const ColorSlots& colors) {
  return ColorCode(colors.back_color, colors.frame_color);
}

// Puts "╧" under both sides of the heading box (columns d + 1 and d + n + 2) and closes the
// frame in column 71 whatever the heading's size.
std::string FrameTopLine(const ColorSlots& colors, HeadingLayout heading) {
  int d = heading.indent;
  int n = heading.width;
  return Concat({kMargin, FrameCode(colors), One(kBoxTopLeft), Run(d - 9, kBoxDoubleLine),
                 One(kBoxSideOnDouble), Run(n, kBoxDoubleLine), One(kBoxSideOnDouble),
                 Run(68 - d - n, kBoxDoubleLine), One(kBoxTopRight), colors.line_end_code.view()});
}

std::string HeadingsLine(const ColorSlots& colors) {
  return Concat({kMargin, FrameCode(colors), One(kBoxSide),
                 ColorCode(colors.back_color, colors.heading_color),
                 "       Calls         Users         Files", "          Msgs", FrameCode(colors),
                 "       ", One(kBoxSide), colors.line_end_code.view()});
}

// The top or the bottom of the four scale boxes.
std::string ScaleBoxEdgeLine(const ColorSlots& colors, char left, char right) {
  std::string text = Concat({kMargin, FrameCode(colors), One(kBoxSide)});
  for (int c = 1; c <= kGraphColumns; ++c) {
    text += kGap;
    text += left + Run(kCellWidth, kBoxDoubleLine) + right;
  }
  return Concat({text, kGap, One(kBoxSide), colors.line_end_code.view()});
}

std::string ScaleLine(const CellGrid& grid, const ColorSlots& colors) {
  std::string scale_code = ColorCode(colors.back_color, colors.scale_color);
  std::string text = Concat({kMargin, FrameCode(colors)});
  for (int c = 1; c <= kGraphColumns; ++c) {
    text += Concat({One(kBoxSide), kGap, One(kBoxSide), scale_code, grid.cell[1][c].view(),
                    FrameCode(colors)});
  }
  return Concat({text, One(kBoxSide), kGap, One(kBoxSide), colors.line_end_code.view()});
}

// The cells bring their own gridline or bar code; the frame code after each returns to the
// frame colour for the column's side.
std::string BarAreaLine(const CellGrid& grid, const ColorSlots& colors, int row) {
  std::string gridline = Concat({ColorCode(colors.back_color, '8'), Run(5, kBoxSingleLine)});
  std::string side = Concat({FrameCode(colors), One(kBoxSide)});
  std::string text = Concat({kMargin, side});
  for (int c = 1; c <= kGraphColumns; ++c) {
    text += Concat({gridline, side, grid.cell[row][c].view(), side});
  }
  return Concat({text, gridline, side, colors.line_end_code.view()});
}

std::string BaseLine(const ColorSlots& colors) {
  std::string text = Concat({kMargin, FrameCode(colors), One(kBoxLeftJoin)});
  for (int c = 1; c <= kGraphColumns; ++c) {
    text += Run(5, kBoxDoubleLine) + kBoxSideOnDouble + Run(kCellWidth, kBoxDoubleLine) +
            kBoxSideOnDouble;
  }
  return Concat({text, Run(5, kBoxDoubleLine), One(kBoxRightJoin), colors.line_end_code.view()});
}

std::string CreditLine(const ColorSlots& colors) {
  return Concat({kMargin, FrameCode(colors), One(kBoxSide), "  ", ColorCode(colors.back_color, 'E'),
                 kProductName, ComposeCreditText(colors.back_color), FrameCode(colors), " ",
                 One(kBoxSide), colors.line_end_code.view()});
}

std::string FrameBottomLine(const ColorSlots& colors) {
  return Concat({kMargin, FrameCode(colors), One(kBoxBottomLeft),
                 Run(kFrameInnerWidth, kBoxDoubleLine), One(kBoxBottomRight),
                 colors.line_end_code.view()});
}

}  // namespace

void ComposeTotalsPage(DisplayLines& lines, const CellGrid& grid, const ColorSlots& colors,
                       ShortString<50> name, ShortString<50> title) {
  HeadingLayout heading = ComposeHeading(lines, colors, name, title);
  Assign(lines.line[4], FrameTopLine(colors, heading));
  Assign(lines.line[5], HeadingsLine(colors));
  Assign(lines.line[6], ScaleBoxEdgeLine(colors, kBoxTopLeft, kBoxTopRight));
  Assign(lines.line[7], ScaleLine(grid, colors));
  Assign(lines.line[8], ScaleBoxEdgeLine(colors, kBoxLeftJoin, kBoxRightJoin));
  for (int line = kFirstBarLine; line <= kLastBarLine; ++line) {
    Assign(lines.line[line], BarAreaLine(grid, colors, line - kFirstBarLine + 2));
  }
  Assign(lines.line[19], BaseLine(colors));
  Assign(lines.line[20], CreditLine(colors));
  Assign(lines.line[21], FrameBottomLine(colors));
  Assign(lines.line[22], "@PAUSE@");
}
