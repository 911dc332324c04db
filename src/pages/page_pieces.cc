/*
 * Builds a display page line by line as text with colour codes in it. ComposePage calls the
 * heading composer first, then one function for each kind of frame line, and stores the results
 * from top to bottom. Each frame line starts with the margin and the frame code and ends with the
 * line end code. The functions share nothing but the PageFrame numbers, so the sides line up only
 * while graph_columns * (cell_width + 7) + 5 equals inner_width: 4 * 14 + 5 = 61 for the totals
 * page, 5 * 12 + 5 = 65 for the period page.
 */
#include "pages/page_pieces.h"

#include "common/cp437.h"
#include "common/product.h"
#include "pages/credit_line.h"

namespace quorveln {

namespace {

// The gaps next to the graph columns: spaces in the scale rows, gridlines in the bar area.
constexpr int kGapWidth = 5;
constexpr std::string_view kGap = "     ";
// Some lines use kGap and others repeat a character kGapWidth times; if the two differed, the
// column sides would not line up from one line to the next.
static_assert(kGap.size() == kGapWidth);

// `count` must not be negative: the cast would turn it into an enormous size.
std::string RepeatChar(int count, char c) { return std::string(static_cast<size_t>(count), c); }
std::string MakeOne(char c) { return std::string(1, c); }

std::string MakeMargin(const PageFrame& frame) { return RepeatChar(frame.margin, ' '); }

std::string MakeFrameCode(const ColorSlots& colors) {
  return ColorCode(colors.back_color, colors.frame_color);
}

}  // namespace

std::string ComposeFrameTopLine(const PageFrame& frame, const ColorSlots& colors,
                                HeadingLayout heading) {
  int d = heading.indent;
  int n = heading.width;
  // The frame's left side is in column margin + 1, so the first run reaches column d.
  int before_box = d - frame.margin - 1;
  // The 2 stands for the two "╧". On the totals page (margin 8, inner width 61) a box with indent
  // 28 and width 19 gives 19 before and 61 - 19 - 19 - 2 = 21 after. The narrowest indent, 13,
  // still leaves 4 before the box.
  int after_box = frame.inner_width - before_box - n - 2;
  return Concat({MakeMargin(frame), MakeFrameCode(colors), MakeOne(kBoxTopLeft),
                 RepeatChar(before_box, kBoxDoubleLine), MakeOne(kBoxSideOnDouble),
                 RepeatChar(n, kBoxDoubleLine), MakeOne(kBoxSideOnDouble),
                 RepeatChar(after_box, kBoxDoubleLine), MakeOne(kBoxTopRight),
                 colors.line_end_code.view()});
}

std::string ComposeHeadingsLine(const PageFrame& frame, const ColorSlots& colors,
                                std::string_view headings, std::string_view before_side) {
  // `headings` and `before_side` together must be inner_width characters long, or the right side
  // moves.
  return Concat({MakeMargin(frame), MakeFrameCode(colors), MakeOne(kBoxSide),
                 ColorCode(colors.back_color, colors.heading_color), headings,
                 MakeFrameCode(colors), before_side, MakeOne(kBoxSide),
                 colors.line_end_code.view()});
}

std::string ComposeScaleBoxEdgeLine(const PageFrame& frame, const ColorSlots& colors, char left,
                                    char right) {
  std::string text = Concat({MakeMargin(frame), MakeFrameCode(colors), MakeOne(kBoxSide)});
  for (int c = 1; c <= frame.graph_columns; ++c) {
    text += kGap;
    text += left + RepeatChar(frame.cell_width, kBoxDoubleLine) + right;
  }
  return Concat({text, kGap, MakeOne(kBoxSide), colors.line_end_code.view()});
}

std::string ComposeScaleLine(const PageFrame& frame, const CellGrid& grid,
                             const ColorSlots& colors) {
  std::string scale_code = ColorCode(colors.back_color, colors.scale_color);
  std::string text = Concat({MakeMargin(frame), MakeFrameCode(colors)});
  for (int c = 1; c <= frame.graph_columns; ++c) {
    // The side that opens each round is the frame's left side the first time and the previous
    // column's right side after that; the line after the loop closes the last column.
    text += Concat({MakeOne(kBoxSide), kGap, MakeOne(kBoxSide), scale_code, grid.cell[1][c].view(),
                    MakeFrameCode(colors)});
  }
  return Concat({text, MakeOne(kBoxSide), kGap, MakeOne(kBoxSide), colors.line_end_code.view()});
}

// The cells carry their own gridline or bar code; the frame code after each one switches back
// to the frame colour for the column's side.
std::string ComposeBarAreaLine(const PageFrame& frame, const CellGrid& grid,
                               const ColorSlots& colors, int row) {
  std::string gridline =
      Concat({ColorCode(colors.back_color, kGridlineColor), RepeatChar(kGapWidth, kBoxSingleLine)});
  // The gridline and the cells both change the colour, so each side brings its own frame code.
  std::string side = Concat({MakeFrameCode(colors), MakeOne(kBoxSide)});
  std::string text = Concat({MakeMargin(frame), side});
  for (int c = 1; c <= frame.graph_columns; ++c) {
    text += Concat({gridline, side, grid.cell[row][c].view(), side});
  }
  return Concat({text, gridline, side, colors.line_end_code.view()});
}

std::string ComposeBaseLine(const PageFrame& frame, const ColorSlots& colors) {
  std::string text = Concat({MakeMargin(frame), MakeFrameCode(colors), MakeOne(kBoxLeftJoin)});
  for (int c = 1; c <= frame.graph_columns; ++c) {
    text += RepeatChar(kGapWidth, kBoxDoubleLine) + kBoxSideOnDouble +
            RepeatChar(frame.cell_width, kBoxDoubleLine) + kBoxSideOnDouble;
  }
  return Concat({text, RepeatChar(kGapWidth, kBoxDoubleLine), MakeOne(kBoxRightJoin),
                 colors.line_end_code.view()});
}

std::string ComposeCreditLine(const PageFrame& frame, const ColorSlots& colors,
                              std::string_view before_name, std::string_view before_side) {
  // The two spacings, the product name and the 42 credit columns must fill inner_width; both
  // layouts leave 16 columns for the name.
  return Concat({MakeMargin(frame), MakeFrameCode(colors), MakeOne(kBoxSide), before_name,
                 ColorCode(colors.back_color, kProductNameColor), kProductTitle,
                 ComposeCreditText(colors.back_color), MakeFrameCode(colors), before_side,
                 MakeOne(kBoxSide), colors.line_end_code.view()});
}

std::string ComposeFrameBottomLine(const PageFrame& frame, const ColorSlots& colors) {
  return Concat({MakeMargin(frame), MakeFrameCode(colors), MakeOne(kBoxBottomLeft),
                 RepeatChar(frame.inner_width, kBoxDoubleLine), MakeOne(kBoxBottomRight),
                 colors.line_end_code.view()});
}

// `name` and `title` are taken by value because ComposeHeading pads them in place, which leaves
// the caller's strings as they were.
void ComposePage(DisplayLines& lines, const PageLayout& layout, const CellGrid& grid,
                 const ColorSlots& colors, ShortString<50> name, ShortString<50> title) {
  const PageFrame& frame = layout.frame;
  HeadingLayout heading = ComposeHeading(lines, colors, &name, &title);
  int line = kHeadingLastLine + 1;
  Assign(lines.line[line++], ComposeFrameTopLine(frame, colors, heading));
  for (int i = 0; i < layout.heading_lines; ++i) {
    Assign(lines.line[line++],
           ComposeHeadingsLine(frame, colors, layout.headings[i], layout.before_side[i]));
  }
  Assign(lines.line[line++], ComposeScaleBoxEdgeLine(frame, colors, kBoxTopLeft, kBoxTopRight));
  Assign(lines.line[line++], ComposeScaleLine(frame, grid, colors));
  Assign(lines.line[line++], ComposeScaleBoxEdgeLine(frame, colors, kBoxLeftJoin, kBoxRightJoin));
  for (int row = 2; row <= kGridRows; ++row) {
    Assign(lines.line[line++], ComposeBarAreaLine(frame, grid, colors, row));
  }
  Assign(lines.line[line++], ComposeBaseLine(frame, colors));
  Assign(lines.line[line++],
         ComposeCreditLine(frame, colors, layout.credit_before_name, layout.credit_before_side));
  Assign(lines.line[line++], ComposeFrameBottomLine(frame, colors));
  // `line` now equals PageLineCount(layout): 22 for the totals page, 23 for the period page.
  Assign(lines.line[line], "@PAUSE@");
}

}  // namespace quorveln
