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

// The lines are built in place, in the display lines themselves: on DOS every piece made as a
// string of its own costs code. Appending cuts at 255 bytes, the cut every line of a page has.
void AddFrameCode(TextLine& text, const ColorSlots& colors) {
  AddColorCode(text, colors.back_color, colors.frame_color);
}

// A gap's gridline between two columns' sides, the sides in the frame's colour.
void AddSidedGap(TextLine& text, const ColorSlots& colors) {
  AddFrameCode(text, colors);
  Append(text, kBoxSide);
  AddColorCode(text, colors.back_color, kGridlineColor);
  AppendRun(text, kGapWidth, kBoxSingleLine);
  AddFrameCode(text, colors);
  Append(text, kBoxSide);
}

// Empties the line and starts it with the margin and the frame's colour, where every line of
// the frame starts.
void StartFrameLine(TextLine& text, const PageFrame& frame, const ColorSlots& colors) {
  text.length = 0;
  AppendRun(text, frame.margin, ' ');
  AddFrameCode(text, colors);
}

void EndFrameLine(TextLine& text, const ColorSlots& colors) {
  Append(text, colors.line_end_code.view());
}

}  // namespace

void ComposeFrameTopLine(TextLine& text, const PageFrame& frame, const ColorSlots& colors,
                         HeadingLayout heading) {
  int d = heading.indent;
  int n = heading.width;
  // The frame's left side is in column margin + 1, so the first run reaches column d.
  int before_box = d - frame.margin - 1;
  int after_box = frame.inner_width - before_box - n - 2;
  StartFrameLine(text, frame, colors);
  Append(text, kBoxTopLeft);
  AppendRun(text, before_box, kBoxDoubleLine);
  Append(text, kBoxSideOnDouble);
  AppendRun(text, n, kBoxDoubleLine);
  Append(text, kBoxSideOnDouble);
  AppendRun(text, after_box, kBoxDoubleLine);
  Append(text, kBoxTopRight);
  EndFrameLine(text, colors);
}

void ComposeHeadingsLine(TextLine& text, const PageFrame& frame, const ColorSlots& colors,
                         std::string_view headings, std::string_view before_side) {
  StartFrameLine(text, frame, colors);
  Append(text, kBoxSide);
  AddColorCode(text, colors.back_color, colors.heading_color);
  Append(text, headings);
  AddFrameCode(text, colors);
  Append(text, before_side);
  Append(text, kBoxSide);
  EndFrameLine(text, colors);
}

void ComposeScaleBoxEdgeLine(TextLine& text, const PageFrame& frame, const ColorSlots& colors,
                             char left, char right) {
  StartFrameLine(text, frame, colors);
  Append(text, kBoxSide);
  for (int c = 1; c <= frame.graph_columns; ++c) {
    Append(text, kGap);
    Append(text, left);
    AppendRun(text, frame.cell_width, kBoxDoubleLine);
    Append(text, right);
  }
  Append(text, kGap);
  Append(text, kBoxSide);
  EndFrameLine(text, colors);
}

void ComposeScaleLine(TextLine& text, const PageFrame& frame, const CellGrid& grid,
                      const ColorSlots& colors) {
  StartFrameLine(text, frame, colors);
  for (int c = 1; c <= frame.graph_columns; ++c) {
    Append(text, kBoxSide);
    Append(text, kGap);
    Append(text, kBoxSide);
    AddColorCode(text, colors.back_color, colors.scale_color);
    Append(text, grid.cell[1][c].view());
    AddFrameCode(text, colors);
  }
  Append(text, kBoxSide);
  Append(text, kGap);
  Append(text, kBoxSide);
  EndFrameLine(text, colors);
}

// The cells carry their own gridline or bar code; the frame code after each one switches back
// to the frame colour for the column's side.
void ComposeBarAreaLine(TextLine& text, const PageFrame& frame, const CellGrid& grid,
                        const ColorSlots& colors, int row) {
  text.length = 0;
  AppendRun(text, frame.margin, ' ');
  for (int c = 1; c <= frame.graph_columns; ++c) {
    AddSidedGap(text, colors);
    Append(text, grid.cell[row][c].view());
  }
  AddSidedGap(text, colors);
  EndFrameLine(text, colors);
}

void ComposeBaseLine(TextLine& text, const PageFrame& frame, const ColorSlots& colors) {
  StartFrameLine(text, frame, colors);
  Append(text, kBoxLeftJoin);
  for (int c = 1; c <= frame.graph_columns; ++c) {
    AppendRun(text, kGapWidth, kBoxDoubleLine);
    Append(text, kBoxSideOnDouble);
    AppendRun(text, frame.cell_width, kBoxDoubleLine);
    Append(text, kBoxSideOnDouble);
  }
  AppendRun(text, kGapWidth, kBoxDoubleLine);
  Append(text, kBoxRightJoin);
  EndFrameLine(text, colors);
}

void ComposeCreditLine(TextLine& text, const PageFrame& frame, const ColorSlots& colors,
                       std::string_view before_name, std::string_view before_side) {
  StartFrameLine(text, frame, colors);
  Append(text, kBoxSide);
  Append(text, before_name);
  AddColorCode(text, colors.back_color, kProductNameColor);
  Append(text, kProductTitle);
  AddCreditText(text, colors.back_color);
  AddFrameCode(text, colors);
  Append(text, before_side);
  Append(text, kBoxSide);
  EndFrameLine(text, colors);
}

void ComposeFrameBottomLine(TextLine& text, const PageFrame& frame, const ColorSlots& colors) {
  StartFrameLine(text, frame, colors);
  Append(text, kBoxBottomLeft);
  AppendRun(text, frame.inner_width, kBoxDoubleLine);
  Append(text, kBoxBottomRight);
  EndFrameLine(text, colors);
}

void ComposePage(DisplayLines& lines, const PageLayout& layout, const CellGrid& grid,
                 const ColorSlots& colors, ShortString<50> name, ShortString<50> title) {
  const PageFrame& frame = layout.frame;
  HeadingLayout heading = ComposeHeading(lines, colors, &name, &title);
  int line = kHeadingLastLine + 1;
  ComposeFrameTopLine(lines.line[line++], frame, colors, heading);
  for (int i = 0; i < layout.heading_lines; ++i) {
    ComposeHeadingsLine(lines.line[line++], frame, colors, layout.headings[i],
                        layout.before_side[i]);
  }
  ComposeScaleBoxEdgeLine(lines.line[line++], frame, colors, kBoxTopLeft, kBoxTopRight);
  ComposeScaleLine(lines.line[line++], frame, grid, colors);
  ComposeScaleBoxEdgeLine(lines.line[line++], frame, colors, kBoxLeftJoin, kBoxRightJoin);
  for (int row = 2; row <= kGridRows; ++row) {
    ComposeBarAreaLine(lines.line[line++], frame, grid, colors, row);
  }
  ComposeBaseLine(lines.line[line++], frame, colors);
  ComposeCreditLine(lines.line[line++], frame, colors, layout.credit_before_name,
                    layout.credit_before_side);
  ComposeFrameBottomLine(lines.line[line++], frame, colors);
  Assign(lines.line[line], "@PAUSE@"sv);
}

}  // namespace quorveln
