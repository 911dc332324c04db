#include "pages/totals_page.h"

#include "common/cp437.h"
#include "pages/compose_heading.h"
#include "pages/page_pieces.h"

namespace {

// Columns 9 to 71: eight spaces, then four graph columns of width 7.
constexpr PageFrame kTotalsFrame = {
    .margin = 8, .inner_width = 61, .graph_columns = 4, .cell_width = 7};
constexpr int kFirstBarLine = 9;  // shows grid row 2
constexpr int kLastBarLine = 18;  // shows grid row 11

}  // namespace

void ComposeTotalsPage(DisplayLines& lines, const CellGrid& grid, const ColorSlots& colors,
                       ShortString<50> name, ShortString<50> title) {
  HeadingLayout heading = ComposeHeading(lines, colors, name, title);
  Assign(lines.line[4], ComposeFrameTopLine(kTotalsFrame, colors, heading));
  Assign(lines.line[5],
         ComposeHeadingsLine(kTotalsFrame, colors,
                             "       Calls         Users         Files          Msgs", "       "));
  Assign(lines.line[6], ComposeScaleBoxEdgeLine(kTotalsFrame, colors, kBoxTopLeft, kBoxTopRight));
  Assign(lines.line[7], ComposeScaleLine(kTotalsFrame, grid, colors));
  Assign(lines.line[8], ComposeScaleBoxEdgeLine(kTotalsFrame, colors, kBoxLeftJoin, kBoxRightJoin));
  for (int line = kFirstBarLine; line <= kLastBarLine; ++line) {
    Assign(lines.line[line],
           ComposeBarAreaLine(kTotalsFrame, grid, colors, line - kFirstBarLine + 2));
  }
  Assign(lines.line[19], ComposeBaseLine(kTotalsFrame, colors));
  Assign(lines.line[20], ComposeCreditLine(kTotalsFrame, colors, "  ", " "));
  Assign(lines.line[21], ComposeFrameBottomLine(kTotalsFrame, colors));
  Assign(lines.line[22], "@PAUSE@");
}
