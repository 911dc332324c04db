#include "pages/period_page.h"

#include "pages/page_pieces.h"

namespace quorveln {

namespace {

// Columns 7 to 73: six spaces, then five graph columns of width 5. The fifth column's heading
// takes two lines; the others are on the second line.
constexpr PageLayout kPeriodLayout = {
    .frame = {.margin = 6, .inner_width = 65, .graph_columns = 5, .cell_width = 5},
    .heading_lines = 2,
    .headings = {"                                                    New users",
                 "      Calls        Msgs        U/Ls        D/Ls     this month"},
    .before_side = {"    ", "   "},
    .credit_before_name = "   ",
    .credit_before_side = "    ",
};

}  // namespace

void ComposePeriodPage(DisplayLines& lines, const CellGrid& grid, const ColorSlots& colors,
                       ShortString<50> name, ShortString<50> title) {
  ComposePage(lines, kPeriodLayout, grid, colors, name, title);
}

}  // namespace quorveln
