#pragma once
// The lines that both display pages build their frame from. A page's frame follows a margin of
// spaces and holds the graph columns side by side, with a 5-column gap before each column and
// one after the last. It contains the scale boxes, the bar area with gridlines in the gaps, the
// base line, the credit line and the frame's bottom. The two pages differ only in their
// `PageFrame` numbers and their column headings.

#include <string>
#include <string_view>

#include "common/cell_grid.h"
#include "common/colors.h"
#include "pages/compose_heading.h"

namespace quorveln {

/// The geometry of one page's frame.
struct PageFrame {
  int margin;         // spaces before the frame's left side
  int inner_width;    // columns between the frame's two sides
  int graph_columns;  // grid columns 1..graph_columns are shown
  int cell_width;     // columns inside each graph column's sides
};

/// Each Compose...Line replaces `text` with one line of the frame, its line-end code at the end.

/// The frame's top, with "╧" under both sides of the heading box. The last run of "═" fills the
/// rest, so the top ends above the frame's right side whatever the heading's size.
void ComposeFrameTopLine(TextLine& text, const PageFrame& frame, const ColorSlots& colors,
                         HeadingLayout heading);

/// A line of column headings: `headings` in the heading colour, then `before_side` in the frame
/// colour up to the frame's right side.
void ComposeHeadingsLine(TextLine& text, const PageFrame& frame, const ColorSlots& colors,
                         std::string_view headings, std::string_view before_side);

/// The top (`left` "╒", `right` "╕") or the bottom ("╞", "╡") of the scale boxes.
void ComposeScaleBoxEdgeLine(TextLine& text, const PageFrame& frame, const ColorSlots& colors,
                             char left, char right);

/// The scale cells of grid row 1 inside the scale boxes, placed as they are: a cell wider than
/// its column pushes the rest of the line to the right.
void ComposeScaleLine(TextLine& text, const PageFrame& frame, const CellGrid& grid,
                      const ColorSlots& colors);

/// The bar-area line that shows grid row `row`: gridlines in the gaps, the cells in the columns.
void ComposeBarAreaLine(TextLine& text, const PageFrame& frame, const CellGrid& grid,
                        const ColorSlots& colors, int row);

/// The base line, with "╧" under every side of every graph column.
void ComposeBaseLine(TextLine& text, const PageFrame& frame, const ColorSlots& colors);

/// The product name and the credit text, `before_name` spaces after the frame's left side and
/// `before_side` spaces before its right side.
void ComposeCreditLine(TextLine& text, const PageFrame& frame, const ColorSlots& colors,
                       std::string_view before_name, std::string_view before_side);

void ComposeFrameBottomLine(TextLine& text, const PageFrame& frame, const ColorSlots& colors);

/// One page's layout: its frame and the lines of column headings between the frame's top and
/// the scale boxes (one or two), each with its headings text and the text before the right side.
struct PageLayout {
  PageFrame frame;
  int heading_lines;
  std::string_view headings[2];
  std::string_view before_side[2];
  std::string_view credit_before_name;
  std::string_view credit_before_side;
};

/// The lines a page with `layout` takes: the heading block, the frame's top, its heading lines,
/// the three lines of the scale boxes, the ten bar-area lines, the base, credit and bottom lines
/// and the pause code.
constexpr int PageLineCount(const PageLayout& layout) {
  return kHeadingLastLine + 1 + layout.heading_lines + 3 + kGridRows - 1 + 3 + 1;
}

/// Writes the page into lines 1 to PageLineCount(layout), in the order counted there; bar-area
/// lines show grid rows 2 to 11.
void ComposePage(DisplayLines& lines, const PageLayout& layout, const CellGrid& grid,
                 const ColorSlots& colors, ShortString<50> name, ShortString<50> title);

}  // namespace quorveln
