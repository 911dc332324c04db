#include "pages/period_page.h"

#include <string>

#include "common/cp437.h"
#include "pages/compose_heading.h"
#include "pages/page_pieces.h"

namespace {

// Columns 7 to 73: six spaces, then five graph columns of width 5.
constexpr PageFrame kPeriodFrame = {
    .margin = 6, .inner_width = 65, .graph_columns = 5, .cell_width = 5};
constexpr int kFirstBarLine = 10;  // shows grid row 2
constexpr int kLastBarLine = 19;   // shows grid row 11

}  // namespace

void ComposePeriodPage(DisplayLines& lines, const CellGrid& grid, const ColorSlots& colors,
                       ShortString<50> name, ShortString<50> title) {
  HeadingLayout heading = ComposeHeading(lines, colors, name, title);
  Assign(lines.line[4], ComposeFrameTopLine(kPeriodFrame, colors, heading));
  // The fifth column's heading takes two lines; the others stand on the second.
  Assign(lines.line[5], ComposeHeadingsLine(kPeriodFrame, colors,
                                            Concat({std::string(52, ' '), "New users"}), "    "));
  Assign(
      lines.line[6],
      ComposeHeadingsLine(kPeriodFrame, colors,
                          "      Calls        Msgs        U/Ls        D/Ls     this month", "   "));
  Assign(lines.line[7], ComposeScaleBoxEdgeLine(kPeriodFrame, colors, kBoxTopLeft, kBoxTopRight));
  Assign(lines.line[8], ComposeScaleLine(kPeriodFrame, grid, colors));
  Assign(lines.line[9], ComposeScaleBoxEdgeLine(kPeriodFrame, colors, kBoxLeftJoin, kBoxRightJoin));
  for (int line = kFirstBarLine; line <= kLastBarLine; ++line) {
    Assign(lines.line[line],
           ComposeBarAreaLine(kPeriodFrame, grid, colors, line - kFirstBarLine + 2));
  }
  Assign(lines.line[20], ComposeBaseLine(kPeriodFrame, colors));
  Assign(lines.line[21], ComposeCreditLine(kPeriodFrame, colors, "   ", "    "));
  Assign(lines.line[22], ComposeFrameBottomLine(kPeriodFrame, colors));
  Assign(lines.line[23], "@PAUSE@");
}
