#include "pages/page_pieces.h"

#include "common/cp437.h"
#include "common/product.h"
#include "pages/credit_line.h"

namespace quorveln {

namespace {

// The gaps next to the graph columns: spaces in the scale rows, gridlines in the bar area.
constexpr int kGapWidth = 5;
constexpr std::string_view kGap = "     ";
static_assert(kGap.size() == kGapWidth);

// The lines are appended to in place rather than joined from pieces: on DOS every piece made
// as a string of its own costs code.
void AddRun(std::string& text, int count, char c) { text.append(static_cast<size_t>(count), c); }

void AddFrameCode(std::string& text, const ColorSlots& colors) {
  AddColorCode(text, colors.back_color, colors.frame_color);
}

// A gap's gridline between two columns' sides, the sides in the frame's colour.
void AddSidedGap(std::string& text, const ColorSlots& colors) {
  AddFrameCode(text, colors);
  text += kBoxSide;
  AddColorCode(text, colors.back_color, kGridlineColor);
  AddRun(text, kGapWidth, kBoxSingleLine);
  AddFrameCode(text, colors);
  text += kBoxSide;
}

// The margin and the frame's colour, where every line of the frame starts.
std::string StartFrameLine(const PageFrame& frame, const ColorSlots& colors) {
  std::string text;
  AddRun(text, frame.margin, ' ');
  AddFrameCode(text, colors);
  return text;
}

// The line-end code, and the cut at 255 bytes that every line of a page has.
std::string EndFrameLine(std::string& text, const ColorSlots& colors) {
  text += colors.line_end_code.view();
  if (text.size() > static_cast<size_t>(kMaxShortString)) text.resize(kMaxShortString);
  return std::move(text);
}

}  // namespace

std::string ComposeFrameTopLine(const PageFrame& frame, const ColorSlots& colors,
                                HeadingLayout heading) {
  int d = heading.indent;
  int n = heading.width;
  // The frame's left side is in column margin + 1, so the first run reaches column d.
  int before_box = d - frame.margin - 1;
  int after_box = frame.inner_width - before_box - n - 2;
  std::string text = StartFrameLine(frame, colors);
  text += kBoxTopLeft;
  AddRun(text, before_box, kBoxDoubleLine);
  text += kBoxSideOnDouble;
  AddRun(text, n, kBoxDoubleLine);
  text += kBoxSideOnDouble;
  AddRun(text, after_box, kBoxDoubleLine);
  text += kBoxTopRight;
  return EndFrameLine(text, colors);
}

std::string ComposeHeadingsLine(const PageFrame& frame, const ColorSlots& colors,
                                std::string_view headings, std::string_view before_side) {
  std::string text = StartFrameLine(frame, colors);
  text += kBoxSide;
  AddColorCode(text, colors.back_color, colors.heading_color);
  text += headings;
  AddFrameCode(text, colors);
  text += before_side;
  text += kBoxSide;
  return EndFrameLine(text, colors);
}

std::string ComposeScaleBoxEdgeLine(const PageFrame& frame, const ColorSlots& colors, char left,
                                    char right) {
  std::string text = StartFrameLine(frame, colors);
  text += kBoxSide;
  for (int c = 1; c <= frame.graph_columns; ++c) {
    text += kGap;
    text += left;
    AddRun(text, frame.cell_width, kBoxDoubleLine);
    text += right;
  }
  text += kGap;
  text += kBoxSide;
  return EndFrameLine(text, colors);
}

std::string ComposeScaleLine(const PageFrame& frame, const CellGrid& grid,
                             const ColorSlots& colors) {
  std::string text = StartFrameLine(frame, colors);
  for (int c = 1; c <= frame.graph_columns; ++c) {
    text += kBoxSide;
    text += kGap;
    text += kBoxSide;
    AddColorCode(text, colors.back_color, colors.scale_color);
    text += grid.cell[1][c].view();
    AddFrameCode(text, colors);
  }
  text += kBoxSide;
  text += kGap;
  text += kBoxSide;
  return EndFrameLine(text, colors);
}

// The cells carry their own gridline or bar code; the frame code after each one switches back
// to the frame colour for the column's side.
std::string ComposeBarAreaLine(const PageFrame& frame, const CellGrid& grid,
                               const ColorSlots& colors, int row) {
  std::string text;
  AddRun(text, frame.margin, ' ');
  for (int c = 1; c <= frame.graph_columns; ++c) {
    AddSidedGap(text, colors);
    text += grid.cell[row][c].view();
  }
  AddSidedGap(text, colors);
  return EndFrameLine(text, colors);
}

std::string ComposeBaseLine(const PageFrame& frame, const ColorSlots& colors) {
  std::string text = StartFrameLine(frame, colors);
  text += kBoxLeftJoin;
  for (int c = 1; c <= frame.graph_columns; ++c) {
    AddRun(text, kGapWidth, kBoxDoubleLine);
    text += kBoxSideOnDouble;
    AddRun(text, frame.cell_width, kBoxDoubleLine);
    text += kBoxSideOnDouble;
  }
  AddRun(text, kGapWidth, kBoxDoubleLine);
  text += kBoxRightJoin;
  return EndFrameLine(text, colors);
}

std::string ComposeCreditLine(const PageFrame& frame, const ColorSlots& colors,
                              std::string_view before_name, std::string_view before_side) {
  std::string text = StartFrameLine(frame, colors);
  text += kBoxSide;
  text += before_name;
  AddColorCode(text, colors.back_color, kProductNameColor);
  text += kProductTitle;
  text += ComposeCreditText(colors.back_color);
  AddFrameCode(text, colors);
  text += before_side;
  text += kBoxSide;
  return EndFrameLine(text, colors);
}

std::string ComposeFrameBottomLine(const PageFrame& frame, const ColorSlots& colors) {
  std::string text = StartFrameLine(frame, colors);
  text += kBoxBottomLeft;
  AddRun(text, frame.inner_width, kBoxDoubleLine);
  text += kBoxBottomRight;
  return EndFrameLine(text, colors);
}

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
  Assign(lines.line[line], "@PAUSE@"sv);
}

}  // namespace quorveln
